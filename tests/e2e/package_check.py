#!/usr/bin/env python3
"""Checks the plug-in package that scripts/package built: what UTAU's installer
and OpenUtau's plug-in loader read from it.

Usage: package_check.py ZIPFILE
"""
import sys
import zipfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def host_text(data, name):
    """A file the hosts read in the Japanese code page with CR LF lines."""
    check(b"\n" not in data.replace(b"\r\n", b""), f"{name}: every line ends in CR LF")
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError:
        check(False, f"{name}: not Shift_JIS")
        return {}
    return dict(line.split("=", 1) for line in text.split("\r\n") if "=" in line)


with zipfile.ZipFile(sys.argv[1]) as z:
    names = set(z.namelist())
    for expected in ("install.txt", "Sorvane/plugin.txt", "Sorvane/sorvane.exe", "Sorvane/readme-ja.txt",
                     "Sorvane/readme-en.txt", "Sorvane/LICENSE.txt"):
        check(expected in names, f"{expected} in the package")
    install = host_text(z.read("install.txt"), "install.txt")
    check(install.get("type") == "editplugin", "install.txt: type=editplugin")
    check(install.get("folder") == "Sorvane", "install.txt: folder=Sorvane")
    check(install.get("contentsdir") == "Sorvane", "install.txt: contentsdir=Sorvane")
    check(bool(install.get("description")), "install.txt: a description")
    plugin = host_text(z.read("Sorvane/plugin.txt"), "plugin.txt")
    check(plugin.get("name") == "Sorvane", "plugin.txt: name=Sorvane")
    check(plugin.get("execute") == "sorvane.exe", "plugin.txt: execute=sorvane.exe")
    check(plugin.get("encoding") == "utf-8", "plugin.txt: encoding=utf-8")
    check(z.read("Sorvane/sorvane.exe")[:2] == b"MZ", "sorvane.exe is a Windows program")
    for guide in ("Sorvane/readme-ja.txt", "Sorvane/readme-en.txt"):
        data = z.read(guide)
        check(data.startswith(b"\xef\xbb\xbf"), f"{guide}: UTF-8 with a byte-order mark")
        check("OpenUtau" in data.decode("utf-8-sig", errors="replace"), f"{guide}: says what OpenUtau does")

if failures:
    sys.exit(1)
print("package: all checks passed")
