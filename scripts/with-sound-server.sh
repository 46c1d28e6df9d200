#!/usr/bin/env bash
# Runs a command beside a private PulseAudio of its own, so the real program's web view records from a
# real capture device: a null sink, "velmora_room", whose monitor is the default source. A test plays
# a WAV into it (paplay --device=velmora_room) when the user speaks; with nothing playing the monitor
# gives silence. WebKitGTK offers no device whose class is "monitor" (it takes those for a loopback
# of the speakers), so the monitor reaches it through a remapped source, "velmora_mic", of class
# "filter". The program's own sound goes to a second null sink, the default one, so the microphone
# never hears the assistant's answers. The daemon lives in $XDG_RUNTIME_DIR (the run's own folder),
# reaches no session bus and no hardware, and is stopped when the command ends. Needs
# scripts/debian-packages/sound.txt.
set -euo pipefail
runtime="${XDG_RUNTIME_DIR:?the sound server needs XDG_RUNTIME_DIR, the run folder}"
export PULSE_RUNTIME_PATH="$runtime/pulse" PULSE_STATE_PATH="$runtime/pulse-state"
export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
export VELMORA_SOUND_SINK=velmora_room VELMORA_SOUND_SOURCE=velmora_mic
speakers=velmora_speakers
if ! command -v pulseaudio >/dev/null 2>&1; then
    echo "the real suite's microphone needs PulseAudio's daemon (package pulseaudio), which this" \
        "machine's PipeWire sound service stands in place of; run the suite on a machine without it" >&2
    exit 1
fi
mkdir -p "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH"
chmod 700 "$PULSE_RUNTIME_PATH"

# -n: none of the system's default.pa (no hardware, no D-Bus, no X11 bell), only these modules.
# Mono at 48 kHz, as a headset microphone; the page's context resamples whatever it gets.
# DBUS_SESSION_BUS_ADDRESS is dropped so the daemon never takes a name on the run's private bus.
env -u DBUS_SESSION_BUS_ADDRESS pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --log-target=file:"$runtime/pulseaudio.log" \
    --load="module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native auth-anonymous=1" \
    --load="module-null-sink sink_name=$VELMORA_SOUND_SINK rate=48000 channels=1 sink_properties=device.description=Sala" \
    --load="module-null-sink sink_name=$speakers sink_properties=device.description=Altavoces" \
    --load="module-remap-source master=$VELMORA_SOUND_SINK.monitor source_name=$VELMORA_SOUND_SOURCE source_properties=device.description=Microfono" &
daemon=$!
trap 'kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null || true' EXIT

for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$daemon" 2>/dev/null || { cat "$runtime/pulseaudio.log" >&2; exit 1; }
    sleep 0.1
done
pactl set-default-sink "$speakers"
pactl set-default-source "$VELMORA_SOUND_SOURCE"

"$@"
