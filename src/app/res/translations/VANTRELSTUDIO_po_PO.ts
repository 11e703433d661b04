<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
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
        <translation>Inverter</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Espelhar</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Gravar</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configurações</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60 min</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30 min</translation>
    </message>
    <message>
        <source>Min15</source>
        <translation>15 min</translation>
    </message>
    <message>
        <source>Hour2</source>
        <translation>2 horas</translation>
    </message>
    <message>
        <source>LandscapeTips</source>
        <translation>Mudar para paisagem antes de transmitir?</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Esquema compacto</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Abrir janela de pré-visualização separada</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Fechar janela de pré-visualização separada</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Definições globais</translation>
    </message>
</context>
</TS>
