<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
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
        <translation>反転</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>ミラー</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>録画</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60分</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30分</translation>
    </message>
    <message>
        <source>Min15</source>
        <translation>15分</translation>
    </message>
    <message>
        <source>Hour2</source>
        <translation>2時間</translation>
    </message>
    <message>
        <source>LandscapeTips</source>
        <translation>配信前に横向きに切り替えますか？</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>コンパクトレイアウト</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>プレビューを別ウィンドウで開く</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>別ウィンドウのプレビューを閉じる</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>全体設定</translation>
    </message>
    <message>
        <source>AccountErrHttpInternalError</source>
        <translation type="unfinished">Server error. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrBadGateway</source>
        <translation type="unfinished">The server could not be reached. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrServiceUnavailable</source>
        <translation type="unfinished">The service is temporarily unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrGatewayTimeout</source>
        <translation type="unfinished">The server took too long to respond. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrUnknown</source>
        <translation type="unfinished">An unknown error occurred. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrInvalidParams</source>
        <translation type="unfinished">The request contains invalid information. Please check and try again.</translation>
    </message>
    <message>
        <source>AccountErrInvalidTimestamp</source>
        <translation type="unfinished">Your computer's clock seems to be wrong. Please correct the time and try again.</translation>
    </message>
    <message>
        <source>AccountErrVerificationFailed</source>
        <translation type="unfinished">The request could not be verified. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrUnauthorized</source>
        <translation type="unfinished">This action is not authorized. Please sign in again and try later.</translation>
    </message>
    <message>
        <source>AccountErrUnknownRpcMethod</source>
        <translation type="unfinished">This feature is not available. Please update the application.</translation>
    </message>
    <message>
        <source>AccountErrRpcTimeout</source>
        <translation type="unfinished">The request timed out. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrInternalServerError</source>
        <translation type="unfinished">Server error. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrBase64DecodeError</source>
        <translation type="unfinished">The request could not be read by the server. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrPbUnmarshalError</source>
        <translation type="unfinished">The request could not be read by the server. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrPbMarshalError</source>
        <translation type="unfinished">The server could not prepare its answer. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcIpUnavailable</source>
        <translation type="unfinished">The location service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcUserUnavailable</source>
        <translation type="unfinished">The account service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcLoginUnavailable</source>
        <translation type="unfinished">The sign-in service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcNotificationUnavailable</source>
        <translation type="unfinished">The notification service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcDeviceUnavailable</source>
        <translation type="unfinished">The device service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcLogReportUnavailable</source>
        <translation type="unfinished">The log service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcAbtestUnavailable</source>
        <translation type="unfinished">The experiment service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcFeedbackUnavailable</source>
        <translation type="unfinished">The feedback service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRedisGetError</source>
        <translation type="unfinished">Server error. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrUserAlreadyExists</source>
        <translation type="unfinished">This account already exists.</translation>
    </message>
    <message>
        <source>AccountErrUserNotFound</source>
        <translation type="unfinished">This account does not exist.</translation>
    </message>
    <message>
        <source>AccountErrUserUpdateError</source>
        <translation type="unfinished">Your account could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrBatchUserOverLimit</source>
        <translation type="unfinished">Too many accounts were requested at once.</translation>
    </message>
    <message>
        <source>AccountErrUserTokenInvalid</source>
        <translation type="unfinished">Your sign-in session is invalid. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrTokenExpired</source>
        <translation type="unfinished">Your session has expired. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrTokenGenerateError</source>
        <translation type="unfinished">Your session could not be created. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrTokenSaveError</source>
        <translation type="unfinished">Your session could not be saved. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrTokenDeleteError</source>
        <translation type="unfinished">Your session could not be ended. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrUserInsertError</source>
        <translation type="unfinished">Your account could not be created. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrUdserTokenInvalid</source>
        <translation type="unfinished">Your sign-in session is abnormal. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrEmailNotRegistered</source>
        <translation type="unfinished">This e-mail address is not registered.</translation>
    </message>
    <message>
        <source>AccountErrPasswordIncorrect</source>
        <translation type="unfinished">The password is incorrect. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrAccountCancelled</source>
        <translation type="unfinished">This account has been deleted.</translation>
    </message>
    <message>
        <source>AccountErrEmailAlreadyRegistered</source>
        <translation type="unfinished">This e-mail address is already registered.</translation>
    </message>
    <message>
        <source>AccountErrOldEmailNotMatch</source>
        <translation type="unfinished">The current e-mail address does not match this account.</translation>
    </message>
    <message>
        <source>AccountErrOldEmailInvalid</source>
        <translation type="unfinished">The current e-mail address is invalid.</translation>
    </message>
    <message>
        <source>AccountErrNewEmailInvalid</source>
        <translation type="unfinished">The new e-mail address is invalid.</translation>
    </message>
    <message>
        <source>AccountErrOldNewEmailSame</source>
        <translation type="unfinished">The new e-mail address is the same as the current one.</translation>
    </message>
    <message>
        <source>AccountErrNewEmailAlreadyRegistered</source>
        <translation type="unfinished">The new e-mail address is already registered.</translation>
    </message>
    <message>
        <source>AccountErrGoogleAccountAlreadyBound</source>
        <translation type="unfinished">A Google account is already linked to this account.</translation>
    </message>
    <message>
        <source>AccountErrGoogleIdTokenInvalid</source>
        <translation type="unfinished">Google sign-in failed. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrGmailUpdateFailed</source>
        <translation type="unfinished">The Google account could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrAppleAccountAlreadyBound</source>
        <translation type="unfinished">An Apple account is already linked to this account.</translation>
    </message>
    <message>
        <source>AccountErrAppleIdTokenInvalid</source>
        <translation type="unfinished">Apple sign-in failed. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrAppleIdUpdateFailed</source>
        <translation type="unfinished">The Apple account could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrGoogleAccountNotBound</source>
        <translation type="unfinished">No Google account is linked to this account.</translation>
    </message>
    <message>
        <source>AccountErrUnbindGoogleFailed</source>
        <translation type="unfinished">The Google account could not be unlinked. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrAppleAccountNotBound</source>
        <translation type="unfinished">No Apple account is linked to this account.</translation>
    </message>
    <message>
        <source>AccountErrUnbindAppleFailed</source>
        <translation type="unfinished">The Apple account could not be unlinked. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrEmailNotMatch</source>
        <translation type="unfinished">The e-mail address does not match this account.</translation>
    </message>
    <message>
        <source>AccountErrUserIdGetError</source>
        <translation type="unfinished">Your account could not be found. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrPasswordSame</source>
        <translation type="unfinished">The new password must differ from the current one.</translation>
    </message>
    <message>
        <source>AccountErrPasswordUpdateError</source>
        <translation type="unfinished">The password could not be changed. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrEmailInvalid</source>
        <translation type="unfinished">The e-mail address is invalid.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeInsertError</source>
        <translation type="unfinished">The verification code could not be created. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrSendEmailError</source>
        <translation type="unfinished">The e-mail could not be sent. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeInvalid</source>
        <translation type="unfinished">The verification code is incorrect.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeUsed</source>
        <translation type="unfinished">This verification code has already been used. Please request a new one.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeExpired</source>
        <translation type="unfinished">The verification code has expired. Please request a new one.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeUpdateError</source>
        <translation type="unfinished">The verification code could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrLoginTypeError</source>
        <translation type="unfinished">This sign-in method is not supported.</translation>
    </message>
    <message>
        <source>AccountErrGoogleAccountRegistered</source>
        <translation type="unfinished">This Google account is already registered.</translation>
    </message>
    <message>
        <source>AccountErrAppleAccountRegistered</source>
        <translation type="unfinished">This Apple account is already registered.</translation>
    </message>
    <message>
        <source>AccountErrGoogleAccountBoundToOther</source>
        <translation type="unfinished">This Google account is linked to another account.</translation>
    </message>
    <message>
        <source>AccountErrAppleAccountBoundToOther</source>
        <translation type="unfinished">This Apple account is linked to another account.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeNotFound</source>
        <translation type="unfinished">No verification code was requested. Please request one first.</translation>
    </message>
    <message>
        <source>AccountErrPhoneNotRegistered</source>
        <translation type="unfinished">This phone number is not registered.</translation>
    </message>
    <message>
        <source>AccountErrPhoneAlreadyRegistered</source>
        <translation type="unfinished">This phone number is already registered.</translation>
    </message>
    <message>
        <source>AccountErrOldPhoneNotMatch</source>
        <translation type="unfinished">The current phone number does not match this account.</translation>
    </message>
    <message>
        <source>AccountErrOldPhoneInvalid</source>
        <translation type="unfinished">The current phone number is invalid.</translation>
    </message>
    <message>
        <source>AccountErrNewPhoneInvalid</source>
        <translation type="unfinished">The new phone number is invalid.</translation>
    </message>
    <message>
        <source>AccountErrOldNewPhoneSame</source>
        <translation type="unfinished">The new phone number is the same as the current one.</translation>
    </message>
    <message>
        <source>AccountErrNewPhoneAlreadyRegistered</source>
        <translation type="unfinished">The new phone number is already registered.</translation>
    </message>
    <message>
        <source>AccountErrWechatServerError</source>
        <translation type="unfinished">The WeChat service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrWechatDecodeError</source>
        <translation type="unfinished">The WeChat answer could not be read. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrWechatResError</source>
        <translation type="unfinished">WeChat refused the request. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrPhoneInvalid</source>
        <translation type="unfinished">The phone number is invalid.</translation>
    </message>
    <message>
        <source>AccountErrPhoneNotMatch</source>
        <translation type="unfinished">The phone number does not match this account.</translation>
    </message>
    <message>
        <source>AccountErrNoticeGetNoticeListError</source>
        <translation type="unfinished">Notifications could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeGetUserMsgsError</source>
        <translation type="unfinished">Your messages could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeGetUserGetuiError</source>
        <translation type="unfinished">Notification settings could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeUpdateUserGetuiError</source>
        <translation type="unfinished">Notification settings could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeInsertUserGetuiError</source>
        <translation type="unfinished">Notification settings could not be saved. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeDeleteUserMsgsError</source>
        <translation type="unfinished">Your messages could not be deleted. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeUpdateUserMsgsError</source>
        <translation type="unfinished">Your messages could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadParseError</source>
        <translation type="unfinished">The upload could not be read. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadReadError</source>
        <translation type="unfinished">The uploaded file could not be read. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrAwsS3Unavailable</source>
        <translation type="unfinished">File storage is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadFileTypeError</source>
        <translation type="unfinished">This file type is not supported.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadS3Error</source>
        <translation type="unfinished">The file could not be stored. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadLocalError</source>
        <translation type="unfinished">The file could not be stored. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFileDeleteS3Error</source>
        <translation type="unfinished">The file could not be deleted. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrDeviceConHisGetPageListError</source>
        <translation type="unfinished">The device history could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrDeviceConHisInsertError</source>
        <translation type="unfinished">The device history could not be saved. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrLogInsertError</source>
        <translation type="unfinished">The log could not be saved. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrLogBatchNumOverLimit</source>
        <translation type="unfinished">Too many log entries were sent at once.</translation>
    </message>
    <message>
        <source>AccountErrAbtestGetOnlineExperimentsError</source>
        <translation type="unfinished">Settings could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrActivityGetPageListError</source>
        <translation type="unfinished">Activities could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFeedbackInsertError</source>
        <translation type="unfinished">Your feedback could not be sent. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrKuaishouGetAccessTokenError</source>
        <translation type="unfinished">Kuaishou sign-in failed. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrKuaishouGetPushUrlError</source>
        <translation type="unfinished">The Kuaishou stream address could not be fetched. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrKuaishouGetUserinfoError</source>
        <translation type="unfinished">The Kuaishou account could not be loaded. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrKuaishouStopLiveError</source>
        <translation type="unfinished">The Kuaishou live stream could not be stopped. Please try again.</translation>
    </message>
    <message>
        <source>DeviceName</source>
        <translation>デバイス名</translation>
    </message>
    <message>
        <source>SeriesNo</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>DeviceCode</source>
        <translation>Device code</translation>
    </message>
    <message>
        <source>MACAddress</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>アップデート</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>デバイス</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>デバイス</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>リモコン</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>カメラがありません。USB でカメラを接続するか、Wi-Fi カメラを追加してください。</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>USB / Wi-Fi を切り替え</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>再接続</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>切断</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>コピーしました</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>オフライン</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>Wi-Fi で接続済み</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>USB 接続済み</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>カメラが USB でも接続されました。USB 接続を使用しますか？</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>USB を使用</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>Wi-Fi を維持</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>USB ケーブルでカメラを接続してから、もう一度切り替えてください。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>ワイヤレスカメラを接続</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>このカメラは Wi-Fi で使用できます。Wi-Fi 接続を設定すると、ケーブルなしで使えます。</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>リセットに失敗しました</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>工場出荷時の設定に戻しました</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>カメラを再起動します。</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>キー割り当て</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>リモコンのキーを押すと、その機能が表示されます。</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>リモコン設定</translation>
    </message>
    <message>
        <source>WifiName</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>詳細設定</translation>
    </message>
    <message>
        <source>Assistance</source>
        <translation>Assistance</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>ステータス</translation>
    </message>
    <message>
        <source>Explosure</source>
        <translation>露出</translation>
    </message>
    <message>
        <source>ExplosureGain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Clearity</source>
        <translation>Sharpness</translation>
    </message>
    <message>
        <source>ColorTone</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>WhiteBalance</source>
        <translation>White Balance</translation>
    </message>
    <message>
        <source>BacklightContrast</source>
        <translation>Backlight Contrast</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>Far</source>
        <translation>Far</translation>
    </message>
    <message>
        <source>Near</source>
        <translation>Near</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>明るさ</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>AntiFlicker</source>
        <translation>フリッカー防止</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>ズーム</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>HDMI 出力</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>接続済み</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>未接続</translation>
    </message>
    <message>
        <source>MultiSpectral</source>
        <translation>Multi-spectral Colour Restoration</translation>
    </message>
    <message>
        <source>HDR</source>
        <translation>HDR</translation>
    </message>
    <message>
        <source>ExposureLock</source>
        <translation>露出ロック</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>ホワイトバランスロック</translation>
    </message>
    <message>
        <source>FocusLock</source>
        <translation>フォーカスロック</translation>
    </message>
    <message>
        <source>HdmiOrientationAuto</source>
        <translation>Not Specified</translation>
    </message>
    <message>
        <source>HdmiOrientationRotate0</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>HdmiOrientationRotate90</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>HdmiOrientationRotate180</source>
        <translation>Flip Vertically</translation>
    </message>
    <message>
        <source>HdmiOrientationRotate270</source>
        <translation>Flip Horizontally</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Bright</source>
        <translation>Bright</translation>
    </message>
    <message>
        <source>Nostalgia</source>
        <translation>Nostalgia</translation>
    </message>
    <message>
        <source>Blues</source>
        <translation>Blues</translation>
    </message>
    <message>
        <source>Cold</source>
        <translation>Cold</translation>
    </message>
    <message>
        <source>Vivid</source>
        <translation>Vivid</translation>
    </message>
    <message>
        <source>AspectRatio</source>
        <translation>アスペクト比</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>録画</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>ライブ配信</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>ホットキー</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>フィードバック</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>横向き 16:9</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>縦向き 9:16</translation>
    </message>
    <message>
        <source>SegmentDuration</source>
        <translation>分割時間</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>録画画質</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>フォルダーを変更</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>解像度</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>ビットレート</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>読み込み中…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>キーボードのホットキー</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>他のアプリでもホットキーを使用</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>ログをダウンロード</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>ログフォルダーを開く</translation>
    </message>
    <message>
        <source>ThemeLight</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>ThemeDark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>DownloadLinkApp</source>
        <translation>連携アプリをダウンロード</translation>
    </message>
    <message>
        <source>LinkAppDownloadFailedTip</source>
        <translation>The download link could not be opened. Please try again later.</translation>
    </message>
    <message>
        <source>PermissionDenied</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>NotEnoughDiskSpace</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>LogFolderNotFound</source>
        <translation>Log folder not found</translation>
    </message>
    <message>
        <source>Min120</source>
        <translation>120分</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>ロスレス</translation>
    </message>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>新しいバージョン</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>後で</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>インストール</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>問題の内容</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>メール</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>デバイス情報を送信</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>ログを送信</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>クラッシュレポートを送信</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>送信</translation>
    </message>
    <message>
        <source>FeedbackSubmitSuccess</source>
        <translation>Feedback received. Our support team will reply within 24 hours on business days.</translation>
    </message>
    <message>
        <source>SendFailed</source>
        <translation>フィードバックを送信できませんでした</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>ネットワークなし</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>オーディオモード</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>自動電源オフ</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>自動プライバシー</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>デバイスモード</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>エフェクトを元に戻す</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>工場出荷時設定</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>カメラを工場出荷時の設定に戻しますか？現在の設定は失われます。</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>低照度補正</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>ネットワーク接続が不安定です。トラッキングが遅れる場合があります。</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>手のひらジェスチャー</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>手ぶれ補正</translation>
    </message>
    <message>
        <source>StabilizationDefault</source>
        <translation>Default Stable</translation>
    </message>
    <message>
        <source>StabilizationHorizontal</source>
        <translation>Horizontal Stable</translation>
    </message>
    <message>
        <source>StabilizationViza</source>
        <translation>Position-hold Stable</translation>
    </message>
    <message>
        <source>StabilizationFree</source>
        <translation>Free Mode(FPV)</translation>
    </message>
    <message>
        <source>FollowSpeed</source>
        <translation>追従速度</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>ロール</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>終了保護</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>自動回転</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>映像の向き</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>リモコンをペアリング</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>プリセット</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>起動時の位置</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>測光</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>フォーカスモード</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>ホワイトバランス微調整</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>平均</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>中央</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>スポット</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>顔</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>選択範囲</translation>
    </message>
    <message>
        <source>CenterFocus</source>
        <translation>中央</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Battery Light</translation>
    </message>
    <message>
        <source>LedIndicatorColor</source>
        <translation>インジケーターの色</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>ステータスライトをオフにしますか？</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>USB の電力が不足すると、ライトの明るさが低下します</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>フィルライト</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>ライトモード</translation>
    </message>
    <message>
        <source>AmbientLight</source>
        <translation>環境光</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Cool</translation>
    </message>
    <message>
        <source>Warm</source>
        <translation>Warm</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Balanced</translation>
    </message>
    <message>
        <source>Ambient</source>
        <translation>Ambient</translation>
    </message>
    <message>
        <source>Palette</source>
        <translation>パレット</translation>
    </message>
    <message>
        <source>FavoriteColors</source>
        <translation>お気に入りの色</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>呼吸</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>起動時のライト効果</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>この色はすでにお気に入りです</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>青</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>緑</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>赤</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黄</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>USB 接続時に電源オン</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>名前をリセット</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>電源ボタンを 1 回押す</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>選択範囲が小さすぎるか大きすぎるため、トラッキングできません。</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>カメラでトラッキングしたい対象を枠で囲んでください。</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>対象を長時間見失ったため、トラッキングを終了しました。</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>その対象を選択できませんでした。もう一度お試しください。</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>対象を見失いました。検索中…</translation>
    </message>
    <message>
        <source>YesGesture</source>
        <translation>V サイン</translation>
    </message>
    <message>
        <source>DeviceNameSaveFailed</source>
        <translation>Failed to save device name</translation>
    </message>
    <message>
        <source>NormalModeKey</source>
        <translation>General</translation>
    </message>
    <message>
        <source>NoPresetPosTips</source>
        <translation>Preset positions are unavailable on non-PTZ devices.</translation>
    </message>
    <message>
        <source>AddPresetPosTips</source>
        <translation>No preset positions have been added for the current device. Add one in VANTREL STUDIO and try again.</translation>
    </message>
    <message>
        <source>NoPlatformTips</source>
        <translation>PTZ control is unavailable on non-PTZ devices.</translation>
    </message>
    <message>
        <source>Mixing</source>
        <translation>Mix All</translation>
    </message>
    <message>
        <source>SingleDevicePickup</source>
        <translation>Single Device Pickup</translation>
    </message>
    <message>
        <source>FilterOriginPalette</source>
        <translation>Origin/Palette</translation>
    </message>
    <message>
        <source>FilterPosi</source>
        <translation>Posi</translation>
    </message>
    <message>
        <source>FilterNega</source>
        <translation>Nega</translation>
    </message>
    <message>
        <source>FilterJFilm</source>
        <translation>J-Film</translation>
    </message>
    <message>
        <source>FilterBleachBypass</source>
        <translation>Bleach Bypass</translation>
    </message>
    <message>
        <source>FilterMonoBW</source>
        <translation>Mono B&amp;W</translation>
    </message>
    <message>
        <source>HoldToCompareHint</source>
        <translation>長押しで元の映像と比較</translation>
    </message>
    <message>
        <source>HoldToCompareOriginal</source>
        <translation>Restoring the default effect</translation>
    </message>
    <message>
        <source>HoldToCompareRestored</source>
        <translation>Restoring the color grading effect</translation>
    </message>
    <message>
        <source>HoldToCompareOriginalView</source>
        <translation>元の映像</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>カラーグレーディング</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>すべて元に戻す</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>すべての色をデフォルトに戻しますか？</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>リセット</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>フィルター</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>強さ</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>長押しで比較</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>色を選択</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>バッテリー残量が 50% を超えている場合のみアップデートできます。先に充電してください。</translation>
    </message>
    <message>
        <source>SdCardSpeedLow</source>
        <translation>The SD card write speed is low and may cause data loss.</translation>
    </message>
    <message>
        <source>SdCardCapacityLow</source>
        <translation>SD card storage is low</translation>
    </message>
    <message>
        <source>SdCardCapacityNo</source>
        <translation>No more storage for recording</translation>
    </message>
    <message>
        <source>SdCardUnMounted</source>
        <translation>SD カードなし</translation>
    </message>
    <message>
        <source>SdCardAutoEnd</source>
        <translation>Recording ended</translation>
    </message>
    <message>
        <source>SdCardNotExist</source>
        <translation>The SD card was removed. Recording ended.</translation>
    </message>
    <message>
        <source>SdCardConflict</source>
        <translation>Unable to start recording in direct live streaming mode</translation>
    </message>
    <message>
        <source>SdCardPrivacyModeEnabled</source>
        <translation>Recording is not available in private mode</translation>
    </message>
    <message>
        <source>SdCardDuringInitEnabled</source>
        <translation>The SD card is currently initializing; recording cannot start.</translation>
    </message>
    <message>
        <source>NoLimit</source>
        <translation>制限なし</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>内蔵マイク</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>外部マイク</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>マイク</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>ゲイン</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>AutoGain</source>
        <translation>自動ゲイン</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>SD カード録画</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>フレームレート</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>ファイルの最大長</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>録画開始</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>現在のプレビュー形式では SD 録画できません。</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>SD カード</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>ファームウェアのアップデート</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>アップデート中</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>アップデートが完了しました</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>アップデートに失敗しました</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>このカメラのファームウェアパッケージが見つかりません。ネットワーク接続を確認してから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>カメラの接続が切れました。もう一度接続してから、アップグレードをやり直してください。</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>カメラがファームウェアを受け付けませんでした。接続したまま、アップグレードをやり直してください。</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>このファイルはこのカメラのファームウェアではありません。何も書き込まれていません。このモデル用のファームウェアファイルを選ぶ（または再ダウンロードする）と、アップグレードをやり直してください。</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>タイムアウト：カメラが応答しなくなりました。取り外して再接続してから、アップグレードをやり直してください。</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>アップデートが完了するまで、カメラを接続したままにしてください。</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>ファイルからアップデート</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>パッケージフォルダーからアップデート</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>このままアップデート</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>このファームウェアは、このプログラムが対応していないモデル（PID %1）用です。</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>このファームウェアは、このカメラとは別のモデル（PID %1）用です。</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>ファイルの内容から対象機種を確認できません。</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>ネットワークを選択</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>パスワードを入力：</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>接続中</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>切断中</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>カメラをネットワークに接続できませんでした</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>暗号化</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>ネットワークを使用</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>カメラをネットワークに再接続できませんでした。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>アカウント</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>画像を追加</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>プラットフォームを追加</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>Wi-Fi カメラを追加</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>すべてミュート</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>アカウントをお持ちの方はログイン</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>範囲切り抜き</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>凸形の範囲を描いてください：すべての角が同じ向きに曲がる必要があります。</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>オーディオ</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>BalancedFirst</source>
        <translation>バランス</translation>
    </message>
    <message>
        <source>Beauty</source>
        <translation>美肌</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>続行すると、次に同意したものとみなされます：</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>カメラが切断されました。映像を表示するには、再度接続してください。</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>カメラは他のアプリで使用中です。</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>カメラのファームウェアをアップデート中です。完了すると映像が戻ります。</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>メールアドレスを変更</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>携帯電話番号を変更</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>パスワードを変更</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>アバターを選択</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>続行</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>Apple で続行</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Google で続行</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>アカウント作成</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>アカウントを作成</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>カスタム</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>テーマを一行で</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>カスタマイズ済み</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>DeviceModel</source>
        <translation>モデル</translation>
    </message>
    <message>
        <source>DeviceZoomNear</source>
        <translation>望遠</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>現在の解像度ではデバイスズームを使用できません</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>広角</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>メールアドレス</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>メールアドレス：</translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>メール認証コード</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>有効なメールアドレスを入力してください。</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>有効な携帯電話番号を入力してください。</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>同じパスワードを 2 回入力してください（40 文字以内）。</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>パスワードを入力してください。</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>エクスポート</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>その他（任意）</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>顔</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>女性</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>ファイアウォールが Wi-Fi カメラへの接続をブロックしています。ファイアウォールの設定で VANTREL STUDIO を許可してください。</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>ネットワークアクセスがブロックされました</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>パスワードをお忘れですか？</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>接続できませんでした：</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>このネットワーク上のカメラ</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>生成</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>台本を作成中…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>入力</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>アイデア</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>AI トラッキングのオン/オフ</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>中央に戻す</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>下に向ける</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>ズームイン</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>左に向ける</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>プリセット位置へ移動</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>ズームアウト</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>右に向ける</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>カメラを切り替え</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>上に向ける</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>初期のアスペクト比は 16:9 です。全体設定で変更できます。</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>ライブ配信</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>配信に失敗しました。ネットワークまたは配信設定を確認してください。</translation>
    </message>
    <message>
        <source>LiveMode</source>
        <translation>ライブ配信モード</translation>
    </message>
    <message>
        <source>LiveText</source>
        <translation>ライブ</translation>
    </message>
    <message>
        <source>LowLatencyFirst</source>
        <translation>低遅延</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>男性</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>手動</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>マイページ</translation>
    </message>
    <message>
        <source>Min1</source>
        <translation>1分</translation>
    </message>
    <message>
        <source>Min10s</source>
        <translation>10秒</translation>
    </message>
    <message>
        <source>Mobile number</source>
        <translation>携帯電話番号</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>携帯電話番号：</translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>このスピーカーではモニタリングを再生できません。</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>モニタリング</translation>
    </message>
    <message>
        <source>More</source>
        <translation>その他</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>前面へ移動</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>背面へ移動</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>最前面へ移動</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>最背面へ移動</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>マルチビュー</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>ミュート</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>音声オフ</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>%2 の別のデバイスが、%3 で接続中のカメラ「%1」として応答しました。このデバイスは接続されていません。</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>%2 の別のデバイスが、%3 で接続中のカメラ「%1」として応答しました。このデバイスは接続されていません。ご自分のカメラだけが「%1」として接続できるようにするには、カメラを削除してから追加し直してください。</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>%2 (%3) のデバイスが保存済みのカメラ「%1」として応答しましたが、そのカメラではありません。このデバイスは接続されていません。</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>しない</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>新しいメールアドレス</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>新しい携帯電話番号</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>新しいパスワード</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>新しいパスワード（確認）</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>ニックネーム</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>このネットワークで未登録のカメラはまだ見つかっていません。</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>今後表示しない</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>Wi-Fi カメラを USB で接続してください。ここに表示され、ネットワークを設定できます。</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>ノイズ低減</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>指定しない</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>オフ</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>原音</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>出力</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>パスワード（40 文字以内）</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>パスワード（確認）</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>電話番号</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>音声オン</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>映像に連動</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>人物トラッキング</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>プリセット %1/%2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>プリセット %1 を削除しますか？</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>プリセットはまだありません。カメラの向きを合わせて追加してください。</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>カメラの映像を開けませんでした。</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>プライバシー</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>プライバシーポリシー</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>プロフィール</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>購入場所</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>録画</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>録画は最大 4K30FPS に対応</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>更新中…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>再生成</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>再送信（%1 s）</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>パスワードを再設定</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>再起動</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>仮想カメラを使用するには、アプリを再起動してください。</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>サーバー URL</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>SMS 認証コード</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>スクリーンショット</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>再検索</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>コードを送信</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>シリアル番号</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>Wi-Fi 信号情報を表示</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>ログイン</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>ログアウト</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>このコンピューターでこのアカウントからログアウトしますか？</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>Apple でログイン中</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>Google でログイン中</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>シングルビュー</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>安定性</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>録画開始（SD カード）</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>このカメラの仮想カメラを停止しますか？</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>ストリームキー</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>利用規約</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>コードは 4 文字以上です。</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>トラッキング</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>ミュート解除</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>アップデートモード</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>このカメラはアップデートモードです。新しいファームウェアを待機しており、アップデートが完了するまで他の機能は使用できません。</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>認証コード</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>仮想カメラ</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>%1（%2）のカメラ拡張機能を許可してください。</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>%1 の許可を待っています...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>および</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>リモコンが接続されています。</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>リモコンが接続されていません。USB レシーバーをこのコンピューターに接続してください。</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>良好</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>制限あり</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>不良</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>接続中…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>このカメラはアップグレードモードです。ファームウェアがインストールされるまで映像は表示されません。「デバイス」を開いてアップグレードしてください。</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>ネットワーク「%1」がパスワードを拒否しました。パスワード（ルーターと同じ文字と大文字・小文字）を確認して再試行するか、キャンセルして USB でカメラを使用してください。</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>カメラはパスワードを受け取りましたが、時間内に「%1」に接続できませんでした。カメラをルーターに近づけ、ネットワークが有効か確認してから再試行するか、キャンセルして USB でカメラを使用してください。</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>接続が切れました。再接続しています（%2 回中 %1 回目）…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>配信が停止しました。再接続できませんでした。ネットワークとサーバーを確認してから、もう一度開始してください。</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 は接続されていますが、映像がありません。接続し直してください。それでも映らない場合は、ほかのプログラムが使用していないか確認してください。</translation>
    </message>
</context>
</TS>
