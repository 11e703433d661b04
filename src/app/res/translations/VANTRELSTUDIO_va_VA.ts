<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN">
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
        <translation>Lật</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Gương</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Ghi hình</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Cài đặt</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Xác nhận</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Ngôn ngữ</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60 phút</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30 phút</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Bố cục thu gọn</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Mở cửa sổ xem trước riêng</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Đóng cửa sổ xem trước riêng</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Cài đặt chung</translation>
    </message>
</context>
</TS>
