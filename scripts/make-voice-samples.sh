#!/usr/bin/env bash
# Makes the stand-in recordings of Qwen3-TTS's two voices that the v3 voice settings play before
# Qwen3 is the box's engine: ui/public/voces/clon_velisa.mp3 and clon_tomaro.mp3. They were made
# once with this script and are kept in the repository; run it again only to change them.
# Needs espeak-ng and GStreamer's LAME encoder (gstreamer1.0-plugins-good).
set -euo pipefail

out="$(dirname "$0")/../ui/public/voces"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

speak() {
  local name=$1 voice=$2 text=$3
  espeak-ng -v "$voice" -s 150 -w "$work/$name.wav" "$text"
  gst-launch-1.0 -q filesrc location="$work/$name.wav" ! wavparse ! audioconvert ! audioresample \
    ! audio/x-raw,rate=22050,channels=1 ! lamemp3enc target=bitrate bitrate=32 cbr=true \
    ! id3v2mux ! filesink location="$out/$name.mp3"
}

speak clon_velisa es-419+f3 "Hola, soy Velisa. Así sueno cuando Qwen3 es tu motor de voz."
speak clon_tomaro es-419+m3 "Hola, soy Tomaro. Así sueno cuando Qwen3 es tu motor de voz."
