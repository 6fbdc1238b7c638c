#!/usr/bin/env python3
"""Checks a winget manifest set against the published JSON schemas and against the setup:
the installer's SHA-256, its switches and its exit codes.

Usage: tools/winget-check.py SCHEMA_DIR MANIFEST_DIR EXE"""
import glob
import hashlib
import json
import os
import sys

import jsonschema
import yaml


def main():
    schema_dir, manifest_dir, exe = sys.argv[1:]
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
    codes = {c["InstallerReturnCode"] for c in installer["ExpectedReturnCodes"]}
    assert codes == {2, 1603, 1618, 1639, 1654, 3010}, codes
    entry = installer["AppsAndFeaturesEntries"][0]
    assert entry["DisplayVersion"] == installer["PackageVersion"], entry
    print("winget manifests: valid, and they describe", os.path.basename(exe))


if __name__ == "__main__":
    main()
