#pragma once

// Scenario files: the simulated devices a program started with VN_SIMULATE sees.
//
// Format, version 1 or 2 (a JSON object):
//   "version": 1 or 2                      required; other versions are refused
//   "name", "description": text            optional
//   "devices": [ device, ... ]             required, may be empty
// A device:
//   "vendorId", "productId"                required; a number or a "0x..." text, 1..0xFFFF
//   "product", "serial": text              optional
//   "bus": 1..255 (default 1), "ports": "2.1" (default the device's position, from 1)
//   "video": { "node": "/dev/videoN", "formats": [ { "width", "height", "fourcc": "MJPG",
//              "fps": [30, 25] }, ... ], "bulk": false }        optional: the camera
//              ("bulk": its video streams over a bulk endpoint; "logControls": true logs
//              each control value the camera is set to; "controls": [ { "unit": "CT" | "PU",
//              "selector": n, "min", "max", "default" }, ... ] gives a control of the
//              webcam table another range, the camera starting at its default)
//   "hid": { "model": "gimbal-v2" | "webcam-v2" | "v1" | "legacy", "usagePage": 0x..,
//            "interface": n, "battery": 0..100, "aiVersion": 0x.. }   optional: the HID interface
//            (battery: the level the camera reports, default the model's; aiVersion:
//            the AI firmware's version word, default the model's; "version": the
//            device's own version word (sub-device 0), default the model's;
//            "logCommands": true logs each command the camera answers, with its time;
//            "refuseAlias": 0..255 the number of rename commands it refuses first, default 0;
//            "deviceMode": 0..255 the camera mode it starts in, default the model's;
//            "stationMac": "0a:5e:00:00:00:10" the Wi-Fi MAC its station information
//            reports, default none (all zero);
//            "sdFormats": [ { "width", "height", "fps", "bitrate" }, ... ] the recording
//            formats its SD card offers, default the model's;
//            "audioChip": "csk" and "motorChip": "at32" | "cw32": the sub-chip boot loaders
//            it relays (chips 2 and 3), default none)
//   "microphone": { "name": text, "source": text }              optional: its microphone
//   "pattern": "flash-beep"        optional: its camera flashes and its microphone beeps at
//            each whole second of the wall clock (see VnSimFlashBeep.h), in place of the
//            colour pattern and the tone
//   "chip": { "kind": "sonix" | "fic760x", "bootMode": false }  optional: the chip behind
//            the UVC extension unit, which then puts the device on the bus itself; the
//            device's ids are the model's (in the chip's flash). In boot mode a FIC760x
//            appears under its boot-ROM ids and a Sonix under its upgrade-mode ids.
//            With "video" the chip's camera is that node's, with its control table.
//            A Sonix chip also takes "lockRegister": 0..255, its extension unit's lock
//            register at power-on (bit 0 exposure, bit 1 focus, bit 2 white balance),
//            and "refuseLocks": 0..255, the number of lock writes it ignores first
//            (the read-back then shows the old value). Each lock write is logged.
//            "faults": { "flipBitAt", "shortWriteAt", "repliesLostAfter" } the chip's fault
//            switches from power-on (each a number 0..2^31-1; absent: off), as SimChipFaults.
//   "remotes": [ remote, ... ]            optional: remote-control receivers
// A remote: "vendorId", "productId" (required), "usagePage" (default 0x0083),
//   "bus", "ports" (as for a device; default port 10 + its position), "interface" 0..15
//   "events": [ event, ... ]              optional: timed plug and unplug
// An event: "atMs": 0..86400000 after the backends are first made, "action": "plug" or
//   "unplug", and "device": n or "remote": n (a position in its list). Everything listed
//   is plugged at the start; an event that changes nothing is skipped.
// Version 2 adds key events of a remote: "action": "keyDown" or "keyUp", "remote": n and
//   "key": 1..22; the receiver, while plugged, sends the key report its decoder reads
//   (one V2 frame: 09 03 04, 00 down or 01 up, index 0, total 1, length 1, the key).
// Keys this version does not know are ignored.

#include "VnSimChipFaults.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vn::sim {

struct ScenarioFormat {
    int width = 0;
    int height = 0;
    uint32_t fourcc = 0;
    std::vector<double> fps;
};

// A control of the simulated camera's table with its own range.
struct ScenarioControl {
    int unit = 0;  // 1 camera terminal, 2 processing unit
    uint8_t selector = 0;
    int64_t minimum = 0;
    int64_t maximum = 0;
    int64_t defaultValue = 0;
};

struct ScenarioDevice {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string product;
    std::string serial;
    unsigned bus = 1;
    std::string ports;
    // Camera (empty node: none).
    std::string videoNode;
    std::vector<ScenarioFormat> formats;
    bool videoBulk = false;  // streams over bulk transfer
    bool videoLogControls = false;  // logs each control value the camera is set to
    bool videoStalls = false;       // its capture never delivers: an open waits until it times out
    std::vector<ScenarioControl> videoControls;
    // HID interface.
    bool hasHid = false;
    std::string hidModel;
    uint16_t usagePage = 0;
    int hidInterface = 0;
    int hidBattery = -1;  // -1: the model's
    bool hidLogCommands = false;
    int hidAiVersion = -1;  // -1: the model's
    std::string hidAudioChip;  // "csk" or empty: the boot loader relayed as chip 2
    std::string hidMotorChip;  // "at32", "cw32" or empty: the boot loader relayed as chip 3
    int hidVersion = -1;       // the device's own version word (sub-device 0); -1: the model's
    int hidRefuseAlias = 0;  // rename commands refused before one is taken
    int hidDeviceMode = -1;  // -1: the model's
    std::array<uint8_t, 6> hidStationMac{};  // all zero: none
    // SD recording formats (width, height, fps, bitrate); empty: the model's
    struct SdFormat {
        int width = 0, height = 0, fps = 0;
        uint32_t bitrate = 0;
    };
    std::vector<SdFormat> hidSdFormats;
    bool hidMotorsOff = false;  // motors disabled at start (the gimbal's protection)
    int hidAdjustAllowed = -1;  // light adjust state the camera reports; -1: the model's
    // Microphone.
    bool hasMicrophone = false;
    std::string micName;
    std::string micSource;
    // Camera and microphone carry the flash-and-beep pattern.
    bool flashBeep = false;
    // Colour link (USB CDC serial port) answered from its own state.
    bool hasColorLink = false;
    bool colorLinkLegacy = false;  // answers reads in the 36-byte form
    bool colorLinkLogCommands = false;
    // Chip behind the extension unit (empty kind: none).
    std::string chipKind;
    bool chipBootMode = false;
    int chipLockRegister = 0;  // the Sonix lock register at power-on
    int chipRefuseLocks = 0;   // lock-register writes the Sonix unit ignores first
    SimChipFaults chipFaults;  // armed at power-on
};

struct ScenarioRemote {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t usagePage = 0x0083;
    unsigned bus = 1;
    std::string ports;
    int hidInterface = 0;
    int hidBattery = -1;  // -1: the model's
};

struct ScenarioEvent {
    int64_t atMs = 0;
    bool plug = false;    // false: unplug
    bool remote = false;  // false: a device
    size_t index = 0;     // position in devices or remotes
    int key = 0;          // 1..22: a key report of the remote (version 2), 0: plug or unplug
    bool keyDown = false;
};

struct Scenario {
    int version = 0;
    std::string name;
    std::string description;
    std::vector<ScenarioDevice> devices;
    std::vector<ScenarioRemote> remotes;
    std::vector<ScenarioEvent> events;  // sorted by atMs, stable
};

inline constexpr int kScenarioVersion = 2;  // version 1 files are read as well

// Reads a scenario from its JSON text; false with `error` set when it is not one.
bool parseScenario(const QByteArray& json, Scenario* out, std::string* error);

// Loads the scenario VN_SIMULATE names: a JSON file when the value contains a '/' or
// ends in ".json", otherwise the name of a scenario shipped with the program. A
// scenario without a name of its own is named after the value.
bool loadScenario(const std::string& value, Scenario* out, std::string* error);

// The names of the shipped scenarios, sorted.
std::vector<std::string> shippedScenarios();

}  // namespace vn::sim
