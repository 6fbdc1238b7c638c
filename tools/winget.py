#!/usr/bin/env python3
"""Writes the winget manifest set (version, installer, default locale; schema 1.10.0) of the
release from the build settings in a CMake cache and the release executable.

Usage: tools/winget.py CMAKE_CACHE EXE OUT_DIR
The installer's SHA-256 is that of EXE as it is now: run it after `make sign` to describe the
signed file."""
import datetime
import hashlib
import os
import re
import sys

SCHEMA_VERSION = "1.10.0"

# Exit codes of the setup that winget should explain; 0 is success without saying so.
EXPECTED_RETURN_CODES = [
    (1602, "cancelledByUser"),         # CANCEL in an interactive install
    (1603, "contactSupport"),          # a file not written whole, a folder not made, a damaged setup
    (1618, "installInProgress"),       # another copy of the setup is running
    (1639, "invalidParameter"),        # bad command line
    (1654, "systemNotSupported"),      # Windows update KB2533623 missing
    (3010, "rebootRequiredToFinish"),  # a plug-in in use goes at the next restart
]


def cache_settings(path):
    settings = {}
    with open(path, encoding="utf-8") as cache:
        for line in cache:
            match = re.match(r"^([A-Za-z_][A-Za-z0-9_]*):[A-Z]+=(.*)$", line.rstrip("\n"))
            if match:
                settings[match.group(1)] = match.group(2)
    return settings


def quoted(text):
    """A YAML double-quoted scalar."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def identifier_part(text):
    """Words run together, each capitalised: "Vellucent plug-in" -> "VellucentPlug-in"."""
    joined = "".join(word[:1].upper() + word[1:] for word in text.split())
    return re.sub(r"[^A-Za-z0-9-]", "", joined)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cache_path, exe, out_dir = sys.argv[1:]
    s = cache_settings(cache_path)
    version = s["PRODUCT_VERSION"]
    package = identifier_part(s["VENDOR_COMPANY"]) + "." + identifier_part(s["PRODUCT_NAME"])
    # Each release at an address of its own: the next release must not change the bytes
    # behind a published hash.
    url = s["RELEASE_DOWNLOAD_URL"].replace("{version}", version)
    if version not in url:
        sys.exit("RELEASE_DOWNLOAD_URL must carry the version ({version} or %s): %s" % (version, url))
    release_date = s.get("RELEASE_DATE") or datetime.date.today().isoformat()
    if not re.match(r"^\d{4}-\d{2}-\d{2}$", release_date):
        sys.exit("RELEASE_DATE must be YYYY-MM-DD, not '%s'" % release_date)
    # What Apps & features shows, where it differs from the package's own values (winget
    # matches the entry by its key name, the ProductCode).
    entry = {"DisplayName": s["PRODUCT_NAME"], "Publisher": s["VENDOR_COMPANY"], "DisplayVersion": version}
    package_values = {"DisplayName": s["PRODUCT_NAME"], "Publisher": s["VENDOR_COMPANY"], "DisplayVersion": version}
    differing = {k: v for k, v in entry.items() if package_values[k] != v}
    with open(exe, "rb") as release:
        sha256 = hashlib.sha256(release.read()).hexdigest().upper()
    head = (
        "PackageIdentifier: {}\nPackageVersion: {}\n".format(quoted(package), quoted(version))
    )
    tail = "ManifestVersion: {}\n".format(SCHEMA_VERSION)

    def schema_line(kind):
        return "# yaml-language-server: $schema=https://aka.ms/winget-manifest.{}.{}.schema.json\n".format(
            kind, SCHEMA_VERSION)

    version_manifest = schema_line("version") + head + "DefaultLocale: en-US\nManifestType: version\n" + tail
    codes = "".join("  - InstallerReturnCode: {}\n    ReturnResponse: {}\n".format(code, response)
                    for code, response in EXPECTED_RETURN_CODES)
    installer_manifest = (
        schema_line("installer") + head
        + "InstallerType: exe\n"
        + "Scope: machine\n"
        + "InstallModes:\n  - interactive\n  - silent\n  - silentWithProgress\n"
        + "InstallerSwitches:\n"
        + "  Silent: /S\n"
        + "  SilentWithProgress: /S\n"
        + "  Log: {}\n".format(quoted('/LOG="<LOGPATH>"'))
        + "  InstallLocation: {}\n".format(quoted("/D=<INSTALLPATH>"))
        + "ElevationRequirement: elevatesSelf\n"
        + "MinimumOSVersion: 6.0.6000.0\n"
        + "ExpectedReturnCodes:\n" + codes
        + "UpgradeBehavior: install\n"
        + "ReleaseDate: {}\n".format(quoted(release_date))
        + ("AppsAndFeaturesEntries:\n" + "".join(
            "{}{}: {}\n".format("  - " if i == 0 else "    ", k, quoted(v)) for i, (k, v) in enumerate(differing.items()))
           if differing else "")
        + "Installers:\n"
        + "  - Architecture: x86\n"
        + "    InstallerUrl: {}\n".format(quoted(url))
        + "    InstallerSha256: {}\n".format(sha256)
        + "    ProductCode: {}\n".format(quoted(s["VENDOR_COMPANY"] + " " + s["PRODUCT_NAME"]))
        + "ManifestType: installer\n" + tail
    )
    locale_manifest = (
        schema_line("defaultLocale") + head
        + "PackageLocale: en-US\n"
        + "Publisher: {}\n".format(quoted(s["VENDOR_COMPANY"]))
        + "PackageName: {}\n".format(quoted(s["PRODUCT_NAME"]))
        + "PublisherUrl: {}\n".format(quoted(s["VENDOR_SITE_URL"]))
        + "PublisherSupportUrl: {}\n".format(quoted(s["VENDOR_HELP_URL"]))
        + "License: {}\n".format(quoted(s["PRODUCT_LICENSE"]))
        + "Copyright: {}\n".format(quoted(s["LEGAL_COPYRIGHT"]))
        + "ShortDescription: {}\n".format(quoted(s["PRODUCT_NAME"] + ", a filter plug-in (.8bf) for image editors"))
        + "ManifestType: defaultLocale\n" + tail
    )
    os.makedirs(out_dir, exist_ok=True)
    for name, text in [(package + ".yaml", version_manifest),
                       (package + ".installer.yaml", installer_manifest),
                       (package + ".locale.en-US.yaml", locale_manifest)]:
        with open(os.path.join(out_dir, name), "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
        print(os.path.join(out_dir, name))


if __name__ == "__main__":
    main()
