#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets of the outside-input readers:
settings hive, XML documents, stored file locations, PNG pictures, legacy
sound streams, sound-info documents and translation catalogues.

Run from this folder: python3 make_reader_seeds.py
"""
import glob
import os
import struct

from make_storage_seeds import chunk, code, frame, header, out

HERE = os.path.dirname(os.path.abspath(__file__))
PNG_DATA = os.path.join(HERE, "..", "..", "app", "data")


# --- registry_hive: the hive file's text, as the settings store reads it.
def write_hive_seeds():
    out("registry_hive", "empty", b"VL-SETTINGS 1\nend\n")
    out("registry_hive", "every-type",
        b"VL-SETTINGS 1\n"
        b"# Settings of Velorine software.\n"
        b"key \"Software\\Velorine\\Ampora 6\"\n"
        b"sz \"Language\" \"de\"\n"
        b"expand_sz \"Folder\" \"%25HOME%25/Presets\"\n"
        b"multi_sz \"Recent\" \"a%00b%00\"\n"
        b"binary \"Window\" hex:0A0B0C0D\n"
        b"dword \"Sample Rate\" 0x0000AC44\n"
        b"qword \"Installed\" 0x0123456789ABCDEF\n"
        b"key \"Software\\Velorine\\Ampora 6\\Editor\"\n"
        b"dword \"Zoom\" 0x64\n"
        b"end\n")
    out("registry_hive", "crlf-escapes-duplicates",
        b"VL-SETTINGS 1\r\n\r\n"
        b"key \"\\SOFTWARE\\Velorine\\\"\r\n"
        b"sz \"Quote %22 and %25\" \"tab%09line%0A\"\r\n"
        b"sz \"quote %22 AND %25\" \"replaced\"\r\n"
        b"key \"software\\velorine\"\r\n"
        b"binary \"Empty\" hex:\r\n"
        b"end\r\n")
    out("registry_hive", "no-end-line", b"VL-SETTINGS 1\nkey \"a\"\nsz \"b\" \"c\"\n")


# --- xml_document: first byte = options (bits 0-1: memory, block, block over
# a storage of unknown size, text of a given length; bit 2 big-endian).
RACK = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
        b'<aq-instrument-chunk version="6.3.0">\n'
        b'  <!-- a comment -->\n'
        b'  <aq-rack name="Clean &amp; bright" gain="-3.5">\n'
        b'    <component name="Overdrive" id="12"><param id="Gn">0.75</param></component>\n'
        b'    <blob>AAECAwQFBgc=</blob>\n'
        b'    <text><![CDATA[<not markup>]]> caf\xc3\xa9</text>\n'
        b'  </aq-rack>\n'
        b'  <?app hint?>\n'
        b'</aq-instrument-chunk>\n')
ENTITIES = (b'<?xml version="1.0"?>\n'
            b'<!DOCTYPE r [<!ENTITY a "aaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">'
            b'<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;">]>\n'
            b'<r x="&b;">&c;</r>\n')


def xml_block(big, text, version=1):
    e = ">" if big else "<"
    return struct.pack(e + "III", 0x584D4C20, version, len(text)) + text


def write_xml_seeds():
    out("xml_document", "memory-rack", bytes([0]) + RACK)
    out("xml_document", "memory-entities", bytes([0]) + ENTITIES)
    out("xml_document", "block-le", bytes([1]) + xml_block(False, RACK))
    out("xml_document", "block-be-version-0", bytes([5]) + xml_block(True, b"<soundinfo version=\"400\"/>", 0))
    out("xml_document", "block-be-unsized", bytes([6]) + xml_block(True, RACK))
    out("xml_document", "given-length", bytes([3]) + struct.pack("<I", len(ENTITIES)) + ENTITIES)


# --- legacy_file_location: first byte = options (bit 0 big-endian, bit 1
# storage of unknown size), then the stored location.
def location(big, version, style, kind, strings=(), url=None):
    e = ">" if big else "<"
    data = struct.pack(e + "IBB", version, style, kind)
    if url is not None:
        return data + url + b"\0"
    for s in strings:
        data += struct.pack(e + "I", len(s)) + s
    return data


def write_location_seeds():
    out("legacy_file_location", "windows-file",
        bytes([0]) + location(False, 2, 1, 1, [b"C:", b"\\Users\\me\\Presets\\", b"Clean", b"aq6"]))
    out("legacy_file_location", "mac-folder-big-endian",
        bytes([1]) + location(True, 1, 3, 2, [b"Macintosh HD", b"Users:me:Sounds \x8e\x8f:"]))
    out("legacy_file_location", "volume-only-unsized", bytes([2]) + location(False, 0, 1, 3, [b"D:"]))
    out("legacy_file_location", "url-with-tag",
        bytes([0]) + location(False, 3, 3, 1, url=b"file:///C:/Users/me/My%20Sounds/clean.aq6<tag 1>"))
    out("legacy_file_location", "url-localhost-unsized-big-endian",
        bytes([3]) + location(True, 4, 3, 1, url=b"file://localhost/home/me/caf%E9.aq6"))


# --- png: first byte = options (bit 0 alpha detection, bit 1 through a
# stream, bit 2 repaired checksums), then the pictures of the picture tests.
def write_png_seeds():
    for i, path in enumerate(sorted(glob.glob(os.path.join(PNG_DATA, "*.png")))):
        name = os.path.splitext(os.path.basename(path))[0]
        if name in ("huge", "too_many_pixels", "not_png"):
            continue
        with open(path, "rb") as f:
            out("png", name, bytes([(i % 4) | 4]) + f.read())


# --- sound_stream: a compressed document of the legacy sound chunks.
SOUND_INFO = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
              b'<soundinfo version="400" type-code="user">\n'
              b'  <properties><name>Clean</name><author>Me</author><comment>a &lt;b&gt;</comment>'
              b'<property>Effect</property><entry key="k">v</entry></properties>\n'
              b'  <banks><bank>User</bank></banks>\n'
              b'  <components><component>Overdrive</component></components>\n'
              b'  <modules><module>Ampora 4</module></modules>\n'
              b'  <attributes><attribute><value>Crunchy</value><user-set>user</user-set></attribute>'
              b'<attribute><value>Effect</value></attribute></attributes>\n'
              b'</soundinfo>\n')
LEGACY_INFO = (b'<soundinfo version="321"><properties><name>Old</name><bank>Factory</bank></properties>'
               b'<components><component>Delay</component><component/></components></soundinfo>')
PRESET = (b'<aq-instrument-chunk framework-id="0" component-pack-id="1970496882" preset-pack-id="1970496882">'
          b'<sound-database/></aq-instrument-chunk>')


def sound(big, parts):
    doc = header(big) + chunk(big, "ssnd", frame(big))
    for typ, data in parts:
        doc += chunk(big, typ, data)
    return doc + chunk(big, "SSND", frame(big))


def write_sound_stream_seeds():
    for big in (False, True):
        out("sound_stream", "full-%s" % ("be" if big else "le"),
            sound(big, [("info", SOUND_INFO), ("prst", xml_block(big, PRESET)), ("ctpg", b"\x01\x02\x03"),
                        ("guis", bytes(range(64)))]))
    out("sound_stream", "info-only", sound(False, [("info", LEGACY_INFO), ("guis", b"")]))
    out("sound_stream", "oldest-preset", sound(False, [("info", SOUND_INFO), ("prst", b"AQwithVN" + bytes(32))]))


def write_sound_info_seeds():
    out("sound_info", "full", SOUND_INFO)
    out("sound_info", "legacy", LEGACY_INFO)
    out("sound_info", "state-document",
        b'<aq-instrument-chunk><aq-rack><non-fix-components><component name="Overdrive"/>'
        b'<component name="Delay"/></non-fix-components></aq-rack></aq-instrument-chunk>')


# --- translations: first byte = options (bit 0 storage of unknown size,
# bit 1 big-endian stream), then a GNU message catalogue.
def catalogue(big, entries):
    e = ">" if big else "<"
    entries = sorted(entries)
    n = len(entries)
    sources_at = 28
    translations_at = sources_at + 8 * n
    strings_at = translations_at + 8 * n
    table_s = table_t = strings = b""
    for source, _ in entries:
        table_s += struct.pack(e + "II", len(source), strings_at + len(strings))
        strings += source + b"\0"
    for _, translation in entries:
        table_t += struct.pack(e + "II", len(translation), strings_at + len(strings))
        strings += translation + b"\0"
    head = struct.pack(e + "7I", 0x950412DE, 0, n, sources_at, translations_at, 0, 0)
    return head + table_s + table_t + strings


GERMAN = [(b"", b"Content-Type: text/plain; charset=UTF-8\n"), (b"Cancel", b"Abbrechen"),
          (b"Save preset %1%", b"Preset %1% speichern"), (b"Volume", b"Lautst\xc3\xa4rke")]


def write_translation_seeds():
    out("translations", "german-le", bytes([0]) + catalogue(False, GERMAN))
    out("translations", "german-be-unsized", bytes([1]) + catalogue(True, GERMAN))
    out("translations", "german-le-read-big-endian", bytes([2]) + catalogue(False, GERMAN))
    out("translations", "header-only", bytes([0]) + catalogue(False, GERMAN[:1]))


if __name__ == "__main__":
    os.chdir(HERE)
    write_hive_seeds()
    write_xml_seeds()
    write_location_seeds()
    write_png_seeds()
    write_sound_stream_seeds()
    write_sound_info_seeds()
    write_translation_seeds()
