<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="id_ID">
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
        <translation>Balik</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Cermin</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Rekam</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Pengaturan</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Konfirmasi</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Bahasa</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60 menit</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30 menit</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Tata Letak Ringkas</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Buka Jendela Pratinjau Terpisah</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Tutup Jendela Pratinjau Terpisah</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Pengaturan Global</translation>
    </message>
</context>
</TS>
