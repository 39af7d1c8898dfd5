#!/usr/bin/env python3
"""Packs the progression templates into the archive built into the program.

Usage: pack.py TEMPLATES_DIR ARCHIVE.zip DATA.cpp

TEMPLATES_DIR holds manifest.txt and one folder per category. The manifest
lists, in archive order, each folder as a line ending in "/" followed by its
files, one name a line (blank lines and lines starting with "#" are
ignored). The archive holds each folder entry followed at once by its files,
deflated, all with one fixed time, so that packing the same files twice
gives the same bytes. A file not listed, or a listed file that is missing,
stops the build.
"""
import os
import sys
import zipfile

FIXED_TIME = (2024, 1, 1, 0, 0, 0)


def fail(message):
    print("Error: " + message, file=sys.stderr)
    sys.exit(1)


def read_manifest(root):
    folders = []
    with open(os.path.join(root, "manifest.txt"), encoding="utf-8") as manifest:
        for number, raw in enumerate(manifest, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.endswith("/"):
                folders.append((line, []))
            elif not folders:
                fail("manifest.txt:%d: a file before any folder: %s" % (number, line))
            else:
                folders[-1][1].append(line)
    return folders


def check_files(root, folders):
    listed = set()
    for folder, files in folders:
        for name in files:
            path = os.path.join(root, folder, name)
            if not os.path.isfile(path):
                fail("listed in manifest.txt but missing: " + folder + name)
            listed.add(folder + name)
    for folder in sorted(os.listdir(root)):
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if folder + "/" + name not in listed:
                fail("not listed in manifest.txt: " + folder + "/" + name)


def entry(name, directory):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.create_system = 3
    info.external_attr = ((0o40755 << 16) | 0x10) if directory else (0o100644 << 16)
    info.compress_type = zipfile.ZIP_STORED if directory else zipfile.ZIP_DEFLATED
    return info


def pack(root, folders, archive):
    with zipfile.ZipFile(archive, "w") as zip_out:
        for folder, files in folders:
            zip_out.writestr(entry(folder, True), b"")
            for name in files:
                with open(os.path.join(root, folder, name), "rb") as source:
                    zip_out.writestr(entry(folder + name, False), source.read(), compresslevel=9)


def write_data(archive, data_file):
    with open(archive, "rb") as source:
        data = source.read()
    lines = ["// Generated at build time from resources/templates; do not edit.",
             "#include <cstddef>", "",
             "extern const unsigned char templateArchiveData[];",
             "extern const std::size_t templateArchiveSize;",
             "const unsigned char templateArchiveData[] = {"]
    for start in range(0, len(data), 24):
        lines.append(",".join(str(b) for b in data[start:start + 24]) + ",")
    lines.append("};")
    lines.append("const std::size_t templateArchiveSize = %d;" % len(data))
    text = "\n".join(lines) + "\n"
    temporary = data_file + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, data_file)


def main():
    if len(sys.argv) != 4:
        fail("usage: pack.py TEMPLATES_DIR ARCHIVE.zip DATA.cpp")
    root, archive, data_file = sys.argv[1:]
    folders = read_manifest(root)
    check_files(root, folders)
    temporary = archive + ".tmp"
    pack(root, folders, temporary)
    os.replace(temporary, archive)
    write_data(archive, data_file)


if __name__ == "__main__":
    main()
