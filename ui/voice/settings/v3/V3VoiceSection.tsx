import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  V3Button,
  V3Card,
  V3ErrorRow,
  V3Explain,
  V3Loading,
  V3Row,
  V3Segmented,
  type V3Confirmation,
  type V3Option,
  type V3Tone,
} from "../../../shell/v3kit";
import { KOKORO_VOICES, sampleOf, type TtsEngine, type TtsVoice } from "../../voiceCatalogue";
import { fetchRecordedSample } from "../recordedSample";
import { useQwen3Engine } from "../useQwen3Engine";
import { fetchSample, useSamplePlayer } from "../useSamplePlayer";
import { useVoiceList } from "../useVoiceList";
import { createVoiceSettingsApi, v3Send, type VoiceSettingsApi } from "../voiceApi";
import {
  canChooseOn,
  chosenText,
  latestSaver,
  listenWay,
  previewText,
  settingBody,
  spanishVoices,
  v3VoiceHint,
  v3VoiceLine,
  type VoiceSetting,
} from "../voiceSettings";
import { V3MicrophoneCard } from "./V3MicrophoneCard";
import { V3Qwen3Card } from "./V3Qwen3Card";

const ENGINES: readonly V3Option<TtsEngine>[] = [
  ["kokoro", "Kokoro · rápido"],
  ["qwen3", "Qwen3 · voces mexicanas"],
];
const ENGINE_LINES: Record<TtsEngine, string> = {
  kokoro: "Rápido y ligero; viene incluido",
  qwen3: "Voces mexicanas más naturales; opcional, se descarga aparte",
};

type Read = { type: "loading" } | { type: "failed" } | { type: "ready" };

/**
 * What the page reads of the props the v3 settings page hands every section; that page's own type
 * lives with the settings, which build on voice.
 */
interface V3VoiceSectionProps {
  /** The assistant's name. */
  agente: string;
  /** A short notice; tone "mal" for a failure. */
  avisa(text: string, tono?: Extract<V3Tone, "mal">): void;
  /** Asks before a dangerous action. */
  pide(request: V3Confirmation): void;
  api?: VoiceSettingsApi;
}

/** The v3 voice page: the microphone, the engine and voice chosen at once, and Qwen3. */
export function V3VoiceSection({ agente, avisa, pide, api: given }: V3VoiceSectionProps) {
  const api = useMemo(() => given ?? createVoiceSettingsApi(v3Send), [given]);
  const [read, setRead] = useState<Read>({ type: "loading" });
  const [attempt, setAttempt] = useState(0);
  // What the box has saved, and what the screen shows while a choice is on its way.
  const saved = useRef<VoiceSetting | null>(null);
  const [shown, setShown] = useState<VoiceSetting | null>(null);
  const [selected, setSelected] = useState<TtsEngine>("kokoro");
  const [round, setRound] = useState(0);
  const listen = useSamplePlayer();
  const save = useMemo(
    () => latestSaver((body: Record<string, unknown>) => api.saveSetting(body)),
    [api],
  );

  const readSetting = useCallback(async () => {
    const reply = await api.readSetting();
    return reply.ok ? reply.value : null;
  }, [api]);
  const qwen3 = useQwen3Engine(api, {
    onInstalled: () => {
      avisa("Qwen3 ya está listo: elige a Velisa o a Tomaro");
      setRound((n) => n + 1);
    },
    // The box speaks with Kokoro again once Qwen3 is gone.
    onRemoved: () =>
      void readSetting().then((setting) => {
        if (!setting) return;
        saved.current = setting;
        setShown(setting);
      }),
  });
  const list = useVoiceList(api, selected, round);

  useEffect(() => {
    let live = true;
    setRead({ type: "loading" });
    void readSetting().then((setting) => {
      if (!live) return;
      if (!setting) return setRead({ type: "failed" });
      saved.current = setting;
      setShown(setting);
      setSelected(setting.engine);
      setRead({ type: "ready" });
    });
    return () => {
      live = false;
    };
  }, [readSetting, attempt]);

  if (read.type === "loading" || !shown) {
    return (
      <>
        <V3MicrophoneCard />
        <V3Card h="Voz">
          {read.type === "failed" ? (
            <V3ErrorRow t="No pude leer la voz" onReintentar={() => setAttempt((n) => n + 1)} />
          ) : (
            <V3Loading />
          )}
        </V3Card>
      </>
    );
  }

  const active = shown.engine;
  const voices = list.engine === selected ? spanishVoices(list.voices) : [];
  const known = [...(list.engine === active ? list.voices : []), ...KOKORO_VOICES];
  const activeName = known.find((voice) => voice.id === shown.voiceId)?.name ?? null;
  const choosable = canChooseOn(selected, qwen3.state);
  const qwen3Installed = qwen3.state?.installed ?? false;

  const choose = async (voice: TtsVoice) => {
    const before = saved.current ?? shown;
    const next = { ...before, engine: selected, voiceId: voice.id };
    setShown(next);
    const reply = await save(settingBody(before, next));
    if (reply === null) return;
    if (reply.ok) {
      saved.current = reply.value;
      setShown(reply.value);
      avisa(chosenText(voice.name, before.engine !== reply.value.engine));
      return;
    }
    setShown(saved.current);
    avisa(`No pude cambiarla: ${reply.message ?? ""}`, "mal");
  };
  const hear = (voice: TtsVoice) => {
    const way = listenWay({ selected, active, qwen3Installed, voiceId: voice.id });
    if (way === "off") return;
    void listen
      .toggle(voice.id, () =>
        way === "preview"
          ? fetchSample("voice/preview", previewText(agente, voice.name), {
              voiceId: voice.id,
              engine: selected,
            })
          : fetchRecordedSample(sampleOf(voice.id) ?? ""),
      )
      .then((failed) => {
        if (!failed || failed.ok) return;
        const fallback = way === "preview" ? "La voz no contestó" : "No pude reproducir la muestra";
        avisa(failed.detail ?? fallback, "mal");
      });
  };
  const start = async (action: "install" | "uninstall") => {
    const reply = await api.startQwen3(action);
    if (reply.ok) {
      avisa(
        action === "install"
          ? "Empecé a descargar Qwen3; te aviso cuando esté"
          : "Desinstalando Qwen3; la voz vuelve a Kokoro",
      );
    } else avisa(`No pude: ${reply.message ?? ""}`, "mal");
    await qwen3.reload();
  };

  return (
    <>
      <V3MicrophoneCard />
      <V3Card h="Voz" hint={v3VoiceHint(activeName, active)}>
        <V3Row t="Motor" d={ENGINE_LINES[selected]}>
          <V3Segmented<TtsEngine> valor={selected} opciones={ENGINES} onChange={setSelected} />
        </V3Row>
        {list.loading || list.engine !== selected ? (
          <div className="cf-row cf-loading" role="status">
            Buscando las voces…
          </div>
        ) : (
          voices.map((voice) => {
            const inUse = selected === active && voice.id === shown.voiceId;
            const way = listenWay({ selected, active, qwen3Installed, voiceId: voice.id });
            return (
              <V3Row
                key={voice.id}
                t={voice.name}
                d={v3VoiceLine(voice, selected, active)}
                insignia={inUse ? { t: "En uso", tono: "ok" } : undefined}
              >
                <V3Button
                  t={listen.playing === voice.id ? "Sonando…" : "Escuchar"}
                  disabled={way === "off"}
                  onClick={() => hear(voice)}
                />
                {!inUse && choosable && (
                  <V3Button t="Elegir" tipo="primary" onClick={() => void choose(voice)} />
                )}
              </V3Row>
            );
          })
        )}
        {active === "qwen3" && (
          <V3Explain>
            Qwen3 usa ~3 GB de memoria de video. Si algún día no responde, te hablo con Kokoro
            mientras vuelve.
          </V3Explain>
        )}
      </V3Card>
      {selected === "qwen3" && qwen3.state && (
        <V3Qwen3Card state={qwen3.state} start={start} pide={pide} />
      )}
    </>
  );
}
