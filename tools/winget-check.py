#!/usr/bin/env python3
"""Checks a winget manifest set against the published JSON schemas and against the setup:
the installer's SHA-256, its switches and its exit codes.

Usage: tools/winget-check.py SCHEMA_DIR MANIFEST_DIR EXE PRODUCT_CODE"""
import glob
import hashlib
import json
import os
import re
import sys

import jsonschema
import yaml


def main():
    schema_dir, manifest_dir, exe, product_code = sys.argv[1:]
    kinds = {"version": "manifest.version.1.10.0.json", "installer": "manifest.installer.1.10.0.json",
             "defaultLocale": "manifest.defaultLocale.1.10.0.json"}
    found = {}
    for path in sorted(glob.glob(os.path.join(manifest_dir, "*.yaml"))):
        with open(path, encoding="utf-8") as f:
            manifest = yaml.safe_load(f)
        kind = manifest["ManifestType"]
        with open(os.path.join(schema_dir, kinds[kind]), encoding="utf-8") as f:
            schema = json.load(f)
        jsonschema.validate(manifest, schema, cls=jsonschema.Draft7Validator)
        found[kind] = manifest
        print("valid:", os.path.basename(path))
    assert sorted(found) == sorted(kinds), "the set is not complete: %s" % sorted(found)
    ids = {(m["PackageIdentifier"], m["PackageVersion"]) for m in found.values()}
    assert len(ids) == 1, "identifier or version differ between the files: %s" % ids
    installer = found["installer"]
    with open(exe, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest().upper()
    assert installer["Installers"][0]["InstallerSha256"] == digest, "SHA-256 is not the executable's"
    switches = installer["InstallerSwitches"]
    assert switches["Silent"] == "/S" and switches["SilentWithProgress"] == "/S"
    assert switches["InstallLocation"] == "/D=<INSTALLPATH>" and switches["Log"].startswith("/LOG=")
    assert installer["ElevationRequirement"] == "elevatesSelf" and installer["Scope"] == "machine"
    codes = {c["InstallerReturnCode"]: c["ReturnResponse"] for c in installer["ExpectedReturnCodes"]}
    assert codes == {1602: "cancelledByUser", 1603: "contactSupport", 1618: "installInProgress",
                     1639: "invalidParameter", 1654: "systemNotSupported", 3010: "rebootRequiredToFinish"}, codes
    # winget finds the installed package by the Apps & features entry's key name.
    assert installer["Installers"][0]["ProductCode"] == product_code, installer["Installers"][0]
    assert installer["UpgradeBehavior"] == "install"
    assert re.match(r"^\d{4}-\d{2}-\d{2}$", str(installer["ReleaseDate"])), installer["ReleaseDate"]
    # Each release at its own address, so that a published hash stays true.
    assert installer["PackageVersion"] in installer["Installers"][0]["InstallerUrl"], installer["Installers"][0]
    # Apps & features values only where they differ from the package's own.
    locale = found["defaultLocale"]
    for entry in installer.get("AppsAndFeaturesEntries", []):
        assert entry.get("DisplayVersion") != installer["PackageVersion"], entry
        assert entry.get("DisplayName") != locale["PackageName"], entry
        assert entry.get("Publisher") != locale["Publisher"], entry
    print("winget manifests: valid, and they describe", os.path.basename(exe))


if __name__ == "__main__":
    main()
