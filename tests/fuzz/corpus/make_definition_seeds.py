#!/usr/bin/env python3
"""Writes the seed inputs of the attribute definition files' fuzz target:
one option byte (bit 0: read as the user file), then the file's bytes.

Run from this folder: python3 make_definition_seeds.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def out(name, user, text):
    folder = os.path.join(HERE, "attribute_definitions")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes([1 if user else 0]) + text.encode("utf-8"))


def document(version, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<pemrose2-attribute-definition version="%s"><attributes>%s</attributes>'
            '</pemrose2-attribute-definition>\n' % (version, body))


out("user", True, document("110",
    '<sets><set name="Favourites"><attribute name="Clean"/><attribute name="Crunch"/></set>'
    '<set name="Empty"/></sets>'))
out("debug", False, document("101",
    '<set name="Platforms" query="and" select="multi" hide="yes" allow-edit="false" sort="true" property="Name">'
    '<attribute name="plain"/><attribute name="win" platform="Windows"/>'
    '<attribute name="mac" platform="Mac"/><attribute name=""/></set>'
    '<set name="Named" derive-from="Components"><attribute name="never"/></set>'
    '<set apply-to="Applied"><attribute name="x"/></set>'
    '<sets apply-to="rack"><set name="Nested"><attribute name="n&amp;m"/></set></sets>'
    '<tree name="T" allow-edit="yes"><pair apply-to="a"><first name="f"/><second name="s"/></pair></tree>'))
out("newer", True, document("111", '<set name="Ignored"><attribute name="x"/></set>'))
out("no-children", True, '<pemrose2-attribute-definition version="110"/>')
out("texts", True, document("110",
    '<sets><set name="Gr&#252;n &#10; tab&#9;"><attribute name="&#x1F3B8; guitar"/>'
    '<attribute name="a&lt;b&gt;&quot;c&quot;"/></set></sets>'))
