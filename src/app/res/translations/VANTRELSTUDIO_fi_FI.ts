<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fil_PH">
<context>
    <name>VANTRELSTUDIO</name>
    <message>
        <source>EngLish</source>
        <translation>English</translation>
    </message>
    <message>
        <source>SimplifiedChinese</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>TraditionalChinese</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Français</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>Português</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>ไทย</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>Tiếng Việt</translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation>Bahasa Indonesia</translation>
    </message>
    <message>
        <source>Malay</source>
        <translation>Bahasa Melayu</translation>
    </message>
    <message>
        <source>Filipino</source>
        <translation>Filipino</translation>
    </message>
    <message>
        <source>Flip</source>
        <translation>Baligtarin</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Salamin</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>I-record</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Mga Setting</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Kanselahin</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Kumpirmahin</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Wika</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60 minuto</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30 minuto</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Compact na Layout</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Buksan ang Hiwalay na Preview Window</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Isara ang Hiwalay na Preview Window</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Mga Pandaigdigang Setting</translation>
    </message>
</context>
</TS>
