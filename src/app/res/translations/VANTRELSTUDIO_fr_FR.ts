<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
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
        <translation>Retourner</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Miroir</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmer</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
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
        <translation>2 heures</translation>
    </message>
    <message>
        <source>LandscapeTips</source>
        <translation>Passer en paysage avant le direct ?</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Disposition compacte</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Ouvrir la fenêtre d'aperçu séparée</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Fermer la fenêtre d'aperçu séparée</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Paramètres généraux</translation>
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
        <translation>Nom de l’appareil</translation>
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
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Appareils</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Appareils</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>Télécommande</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>Aucune caméra pour l’instant. Branchez une caméra en USB ou ajoutez une caméra Wi-Fi.</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>Basculer entre USB et Wi-Fi</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Reconnecter</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>Copié</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Hors ligne</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>Connectée en Wi-Fi</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>USB connecté</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>La caméra est maintenant aussi connectée en USB. Utiliser la connexion USB ?</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>Utiliser l’USB</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>Garder le Wi-Fi</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>Connectez la caméra avec un câble USB, puis basculez à nouveau.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>Connecter une caméra sans fil</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>Cette caméra peut fonctionner en Wi-Fi. Configurez sa connexion Wi-Fi pour l’utiliser sans câble.</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>Échec de la réinitialisation</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>Paramètres d’usine rétablis</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>La caméra redémarre maintenant.</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>Attribution des touches</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>Appuyez sur une touche de la télécommande pour voir sa fonction.</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>Paramètres de la télécommande</translation>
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
        <translation>Avancé</translation>
    </message>
    <message>
        <source>Assistance</source>
        <translation>Assistance</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Explosure</source>
        <translation>Exposition</translation>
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
        <translation>Luminosité</translation>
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
        <translation>Auto</translation>
    </message>
    <message>
        <source>AntiFlicker</source>
        <translation>Anti-scintillement</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>Sortie HDMI</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connectée</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>Non connectée</translation>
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
        <translation>Verrouillage de l’exposition</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>Verrouillage de la balance des blancs</translation>
    </message>
    <message>
        <source>FocusLock</source>
        <translation>Verrouillage de la mise au point</translation>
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
        <translation>Format d’image</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Enregistrement</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>Diffusion en direct</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Raccourcis</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Commentaires</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Affichage</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Paysage 16:9</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Portrait 9:16</translation>
    </message>
    <message>
        <source>SegmentDuration</source>
        <translation>Durée des segments</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>Qualité d’enregistrement</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>Changer de dossier</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Résolution</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Débit</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Chargement…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>Raccourcis clavier</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>Raccourcis dans les autres applications</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>Télécharger les journaux</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>Ouvrir le dossier des journaux</translation>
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
        <translation>Télécharger l’app compagnon</translation>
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
        <translation>120 min</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Sans perte</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Élevé</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Moyen</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Faible</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>Nouvelle version</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installer</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>Décrivez le problème</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>Envoyer les infos de l’appareil</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>Envoyer les journaux</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>Envoyer les rapports de plantage</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>FeedbackSubmitSuccess</source>
        <translation>Feedback received. Our support team will reply within 24 hours on business days.</translation>
    </message>
    <message>
        <source>SendFailed</source>
        <translation>Échec de l’envoi des commentaires</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>Aucun réseau</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>Mode audio</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>Arrêt automatique</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>Confidentialité auto</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>Mode de l’appareil</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>Rétablir les effets</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>Réinitialisation d’usine</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>Rétablir les paramètres d’usine de la caméra ? Ses paramètres actuels seront perdus.</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>Compris</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>Amélioration en basse lumière</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>La connexion réseau est faible ; le suivi peut être retardé.</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>Geste de la paume</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>Stabilisation</translation>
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
        <translation>Vitesse de suivi</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>Roulis</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>Protection à la fermeture</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>Rotation auto</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>Orientation vidéo</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>Associer la télécommande</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>Préréglages</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>Position au démarrage</translation>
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
        <translation>Effacer</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>Mesure</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>Mode de mise au point</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>Réglage fin de la balance des blancs</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Moyenne</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>Spot</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>Visage</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>Zone sélectionnée</translation>
    </message>
    <message>
        <source>CenterFocus</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Battery Light</translation>
    </message>
    <message>
        <source>LedIndicatorColor</source>
        <translation>Couleur du voyant</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>Éteindre le voyant d’état ?</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>Une alimentation USB insuffisante réduit la luminosité de l’éclairage</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>Éclairage d’appoint</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>Mode d’éclairage</translation>
    </message>
    <message>
        <source>AmbientLight</source>
        <translation>Lumière ambiante</translation>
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
        <translation>Palette</translation>
    </message>
    <message>
        <source>FavoriteColors</source>
        <translation>Couleurs favorites</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>Respiration</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>Effet lumineux au démarrage</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>Cette couleur est déjà dans les favoris</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Jaune</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>Allumer à la connexion USB</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>Réinitialiser le nom</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>Appui court sur le bouton d’alimentation</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>La zone sélectionnée est trop petite ou trop grande pour le suivi.</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>Tracez un cadre autour de ce que la caméra doit suivre.</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>La cible a été perdue trop longtemps ; le suivi est terminé.</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>Impossible de sélectionner cette cible. Veuillez réessayer.</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>Cible perdue, recherche…</translation>
    </message>
    <message>
        <source>YesGesture</source>
        <translation>Geste V</translation>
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
        <translation>Maintenez pour comparer avec l’original</translation>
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
        <translation>Vue originale</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>Étalonnage</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>Tout restaurer</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>Rétablir toutes les couleurs par défaut ?</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>Filtre</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>Intensité</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>Maintenir pour comparer</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>Choisir une couleur</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>L’appareil ne peut être mis à jour que si la batterie est au-dessus de 50%. Veuillez d’abord le recharger.</translation>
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
        <translation>Pas de carte SD</translation>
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
        <translation>Sans limite</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>Micro intégré</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>Micro externe</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>AutoGain</source>
        <translation>Gain automatique</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>Enregistrement sur carte SD</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>Fréquence d’images</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>Durée maximale du fichier</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>Démarrer l’enregistrement</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>L’enregistrement SD est impossible avec le format d’aperçu actuel.</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>Carte SD</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>Mise à jour du firmware</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>Mise à jour…</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>Mise à jour réussie</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>Échec de la mise à jour</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>Aucun paquet de firmware n'a été trouvé pour cette caméra. Vérifiez la connexion réseau, puis réessayez.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>La caméra a été déconnectée. Rebranchez-la, puis relancez la mise à jour.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>La caméra n'a pas accepté le firmware. Laissez-la branchée et relancez la mise à jour.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>Ce fichier n'est pas un firmware pour cette caméra ; rien n'a été écrit. Choisissez le fichier de firmware de ce modèle (ou téléchargez-le à nouveau), puis relancez la mise à jour.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>Délai dépassé : la caméra ne répond plus. Débranchez-la, rebranchez-la, puis relancez la mise à jour.</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>Laissez la caméra connectée jusqu’à la fin de la mise à jour.</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>Mettre à jour depuis un fichier</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>Mettre à jour depuis un dossier de paquets</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>Mettre à jour quand même</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>Ce firmware est destiné à un modèle que ce programme ne prend pas en charge (PID %1).</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>Ce firmware est destiné à un autre modèle (PID %1) que cette caméra.</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>Le contenu du fichier ne confirme pas l’appareil auquel il est destiné.</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>Choisir un réseau</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>Mot de passe pour</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>Déconnexion…</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>La caméra n’a pas pu rejoindre le réseau</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>chiffré</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>Utiliser le réseau</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>La caméra n’a pas pu se reconnecter au réseau.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Compte</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>Ajouter une image</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>Ajouter une plateforme</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>Ajouter une caméra Wi-Fi</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>Tout couper</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>Vous avez déjà un compte ? Connectez-vous</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>Recadrage de zone</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>Tracez une zone convexe : chaque angle doit tourner dans le même sens.</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>BalancedFirst</source>
        <translation>Équilibré</translation>
    </message>
    <message>
        <source>Beauty</source>
        <translation>Beauté</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>En continuant, vous acceptez les</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>La caméra est déconnectée. Rebranchez-la ou reconnectez-la pour voir son image.</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>La caméra est utilisée par une autre application.</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>Le firmware de la caméra est en cours de mise à jour ; l’image reviendra une fois la mise à jour terminée.</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>Modifier l’adresse e-mail</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>Modifier le numéro de mobile</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Modifier le mot de passe</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>Choisir un avatar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>Continuer avec Apple</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Continuer avec Google</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Créer un compte</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Créer un compte</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personnalisé</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>Thème en une ligne</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>Personnalisé</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>DeviceModel</source>
        <translation>Modèle</translation>
    </message>
    <message>
        <source>DeviceZoomNear</source>
        <translation>Proche</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>Le zoom de l’appareil n’est pas disponible à la résolution actuelle</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>Adresse e-mail</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>Adresse e-mail : </translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>Code e-mail</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>Saisissez une adresse e-mail valide.</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>Saisissez un numéro de mobile valide.</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>Saisissez deux fois le même mot de passe, 40 caractères maximum.</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>Saisissez votre mot de passe.</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>Autre chose (facultatif)</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>Visage</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Femme</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>Le pare-feu bloque la connexion à la caméra Wi-Fi. Autorisez VANTREL STUDIO dans les paramètres du pare-feu.</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>Accès réseau bloqué</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Mot de passe oublié ?</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>Connexion impossible à :</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>Caméras sur ce réseau</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Générer</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>Rédaction de votre script…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Entrée</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>Inspiration</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>Suivi AI activé/désactivé</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>Centrer</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>Tourner vers le bas</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>Zoom avant</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>Tourner à gauche</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>Aller au préréglage</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>Zoom arrière</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>Tourner à droite</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>Passer à la caméra</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>Tourner vers le haut</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>Le format initial est 16:9 ; il peut être modifié dans les paramètres généraux.</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>Échec du direct. Vérifiez votre réseau ou la configuration du direct.</translation>
    </message>
    <message>
        <source>LiveMode</source>
        <translation>Mode direct</translation>
    </message>
    <message>
        <source>LiveText</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>LowLatencyFirst</source>
        <translation>Faible latence</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Homme</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manuel</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>Moi</translation>
    </message>
    <message>
        <source>Min1</source>
        <translation>1 min</translation>
    </message>
    <message>
        <source>Min10s</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>Mobile number</source>
        <translation>Numéro de mobile</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>Numéro de mobile : </translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>L’écoute de contrôle est impossible sur ce haut-parleur.</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Écoute de contrôle</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Plus</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>Avancer</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>Reculer</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>Mettre au premier plan</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>Mettre à l’arrière-plan</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>Vue multiple</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Couper le son</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>Audio coupé</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>Un autre appareil à l’adresse %2 a répondu en tant que caméra « %1 », déjà connectée à l’adresse %3. Il n’a pas été connecté.</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>Un autre appareil à l’adresse %2 a répondu en tant que caméra « %1 », qui est connectée à l’adresse %3. Il n’a pas été connecté. Pour que seule votre caméra puisse se connecter en tant que « %1 », supprimez la caméra puis ajoutez-la à nouveau.</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>L’appareil à l’adresse %2 (%3) a répondu en tant que caméra enregistrée « %1 », mais ce n’est pas cette caméra. Il n’a pas été connecté.</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Jamais</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>Nouvelle adresse e-mail</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>Nouveau numéro de mobile</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Nouveau mot de passe</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>Confirmer le nouveau mot de passe</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Pseudo</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>Aucune caméra non encore ajoutée ne répond pour l’instant sur ce réseau.</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>Ne plus me le rappeler</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>Branchez la caméra Wi-Fi en USB : elle apparaîtra ici pour que vous lui attribuiez un réseau.</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>Réduction du bruit</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>Non précisé</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Son d’origine</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>Mot de passe (40 caractères max.)</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>Confirmer le mot de passe</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Numéro de téléphone</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>Audio activé</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>Suivre la vidéo</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>Suivi des personnes</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>Préréglages %1 sur %2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>Supprimer le préréglage %1 ?</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>Aucun préréglage : orientez la caméra et ajoutez-en un.</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>Impossible d’ouvrir l’image de la caméra.</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Confidentialité</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Politique de confidentialité</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>Lieu d’achat</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>L’enregistrement prend en charge jusqu’à 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Actualisation…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>Régénérer</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>Renvoyer (%1 s)</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Réinitialiser le mot de passe</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>Redémarrer</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>Redémarrez l’application pour utiliser la caméra virtuelle.</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>URL du serveur</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>Code SMS</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>Rechercher à nouveau</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Envoyer le code</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>Numéro de série</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>Afficher le signal Wi-Fi</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>Se déconnecter de ce compte sur cet ordinateur ?</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>Connecté avec Apple</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>Connecté avec Google</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>Vue unique</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>Stabilité</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>Enregistrer (carte SD)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>Voulez-vous vraiment arrêter d’utiliser cette caméra comme caméra virtuelle ?</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>Clé de stream</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>Conditions d’utilisation</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>Le code comporte au moins 4 caractères.</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Suivi</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Réactiver le son</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>Mode mise à jour</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>Cette caméra est en mode mise à jour : elle attend un nouveau firmware et ne propose rien d’autre tant que la mise à jour n’est pas terminée.</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Code de vérification</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>Caméra virtuelle</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>Autorisez l’extension de caméra de %1 (%2).</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>En attente de l’autorisation de %1...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>et la</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>Une télécommande est connectée.</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>Aucune télécommande connectée. Branchez son récepteur USB sur cet ordinateur.</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>Bon</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>Limité</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>Faible</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>Cette caméra est en mode de mise à jour et n’affiche aucune image tant que son micrologiciel n’est pas installé. Ouvrez Appareils pour la mettre à jour.</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>Le réseau « %1 » a refusé le mot de passe. Vérifiez le mot de passe (caractères et majuscules comme sur le routeur), puis réessayez ; ou annulez et utilisez la caméra en USB.</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>La caméra a pris le mot de passe mais n’a pas rejoint « %1 » à temps. Rapprochez la caméra du routeur et vérifiez que le réseau est actif, puis réessayez ; ou annulez et utilisez la caméra en USB.</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>Connexion perdue. Reconnexion (tentative %1 sur %2)…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>Le direct s’est arrêté : la reconnexion a échoué. Vérifiez votre réseau et le serveur, puis relancez-le.</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 est branchée mais ne fournit pas de vidéo. Rebranchez-la ; si l’image n’apparaît toujours pas, vérifiez qu’aucun autre programme ne l’utilise.</translation>
    </message>
</context>
</TS>
