#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent and non-interactive; safe to run on every build.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config ccache git
  clang lld libclang-rt-14-dev llvm clang-format
  qt6-base-dev qt6-base-private-dev libqt6opengl6-dev qt6-declarative-dev qt6-declarative-private-dev
  qt6-multimedia-dev qt6-serialport-dev qt6-networkauth-dev qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtquick-dialogs qml6-module-qtqml qml6-module-qtmultimedia libqt6svg6
  libgl1-mesa-dev libgl1-mesa-dri libegl1-mesa-dev libx11-dev libxcb1-dev libxcb-keysyms1-dev libxcb-xkb-dev
  libobs-dev obs-studio
  libavcodec-dev libavformat-dev libavdevice-dev libavfilter-dev libavutil-dev
  libswresample-dev libswscale-dev ffmpeg
  libhidapi-dev libusb-1.0-0-dev
  zip
  libssl-dev openssl libcjson-dev
  libopencv-dev libyuv-dev
  libcurl4-openssl-dev librist-dev
  qtkeychain-qt6-dev
  libpulse-dev pulseaudio pipewire-pulse libjack-jackd2-dev
  libpipewire-0.3-dev pipewire pipewire-bin wireplumber gstreamer1.0-pipewire gstreamer1.0-plugins-bad
  qml6-module-qtqml-models xdg-utils iproute2 libxml2-utils
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  gstreamer1.0-tools gstreamer1.0-plugins-good python3-gst-1.0
  libsoundtouch-dev libopus-dev libspeexdsp-dev espeak-ng sox
  xvfb xauth x11-utils imagemagick
  python3 python3-numpy python3-scapy python3-aiortc python3-crcmod python3-regex python3-opencv
  jq pulseaudio-utils dbus-bin
  python3-protobuf protobuf-compiler gnome-keyring libsecret-tools libimage-exiftool-perl dbus python3-jwt python3-cryptography
  tshark tcpdump socat python3-serial nginx libnginx-mod-rtmp dfu-util xdotool
  stm32flash srecord python3-intelhex
  libfftw3-dev gdb stress-ng time
  poppler-utils fonts-noto-cjk fonts-noto-core openbox wmctrl qml6-module-qttest qml6-module-qtcore
  qml6-module-qt-labs-folderlistmodel locales
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -ne 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # RUNLEVEL=1: no service (nginx) starts on install; the tests run private instances.
  $SUDO apt-get update -q
  $SUDO env RUNLEVEL=1 apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A comma-decimal locale for the tests of locale-free number text.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi
