import { Loader2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import {
  Button,
  Card,
  ErrorText,
  mutedClass,
  useBusyAction,
  useMomentFlag,
} from "../../../shell/kit";
import { GENDER_MARKS, languageLabel, type TtsEngine } from "../../voiceCatalogue";
import { useQwen3Engine } from "../useQwen3Engine";
import { fetchSample, useSamplePlayer } from "../useSamplePlayer";
import { useVoiceList } from "../useVoiceList";
import { createVoiceSettingsApi, type VoiceSettingsApi } from "../voiceApi";
import { settingBody, type VoiceSetting } from "../voiceSettings";
import { Qwen3Panel } from "./Qwen3Panel";

const ENGINE_CARDS: readonly { id: TtsEngine; title: string; text: string; badge: string }[] = [
  {
    id: "kokoro",
    title: "Kokoro",
    text: "Rápida y ligera. Ideal para español con voces naturales.",
    badge: "Recomendado",
  },
  {
    id: "qwen3",
    title: "Qwen3-TTS",
    text: "Voz alterna con voces mexicanas. Se descarga solo si la quieres y permite clonar una voz.",
    badge: "Opcional",
  },
];
const engineTitle = (engine: TtsEngine) => ENGINE_CARDS.find((c) => c.id === engine)?.title ?? "";

const TEST_TEXT = "Hola, este es mi sistema de voz.";
const SAVED_MS = 2000;

type Load = { type: "loading" } | { type: "failed" } | { type: "ready"; saved: VoiceSetting };

/**
 * What the panel reads of the props the classic settings page hands every panel; that page's own
 * type lives with the settings, which build on voice.
 */
interface VoicePanelProps {
  dark: boolean;
  /** Whether the profile's role is "admin". */
  isAdmin: boolean;
  api?: VoiceSettingsApi;
}

/** "Voz y TTS" in the classic settings: the engine and the voice, saved with "Guardar". */
export function VoicePanel({ dark, isAdmin, api: given }: VoicePanelProps) {
  const api = useMemo(() => given ?? createVoiceSettingsApi(), [given]);
  const [load, setLoad] = useState<Load>({ type: "loading" });
  const [engine, setEngine] = useState<TtsEngine>("kokoro");
  const [voiceId, setVoiceId] = useState("");
  const [round, setRound] = useState(0);
  const [attempt, setAttempt] = useState(0);
  const saving = useBusyAction();
  const [saved, setSaved] = useMomentFlag(SAVED_MS);
  const trial = useSamplePlayer();
  const again = useCallback(() => setRound((n) => n + 1), []);
  // Once Qwen3-TTS is gone the box speaks with Kokoro again, so its setting is read anew.
  const qwen3 = useQwen3Engine(api, {
    onInstalled: again,
    onRemoved: () => setAttempt((n) => n + 1),
  });
  const list = useVoiceList(api, engine, round);

  useEffect(() => {
    let live = true;
    setLoad({ type: "loading" });
    void api.readSetting().then((reply) => {
      if (!live) return;
      if (!reply.ok) return setLoad({ type: "failed" });
      setLoad({ type: "ready", saved: reply.value });
      setEngine(reply.value.engine);
      setVoiceId(reply.value.voiceId);
    });
    return () => {
      live = false;
    };
  }, [api, attempt]);
  // With no voice chosen, the engine's first voice is.
  useEffect(() => {
    if (voiceId === "" && list.engine === engine && list.voices.length > 0) {
      setVoiceId(list.voices[0].id);
    }
  }, [voiceId, list, engine]);

  if (load.type === "loading") return <p className={mutedClass(dark)}>Cargando...</p>;
  if (load.type === "failed") {
    return (
      <Card dark={dark} title="Voz y TTS">
        <ErrorText>No se pudo cargar la configuración de voz</ErrorText>
        <Button className="mt-3" onClick={() => setAttempt((n) => n + 1)}>
          Reintentar
        </Button>
      </Card>
    );
  }

  const { saved: current } = load;
  const installed = qwen3.state?.installed ?? false;
  const withoutVoices = engine === "qwen3" && !installed;
  const voices = withoutVoices || list.engine !== engine ? [] : list.voices;
  const changed = engine !== current.engine || voiceId !== current.voiceId;
  const canSave = isAdmin && changed && !withoutVoices && voiceId !== "" && !saving.busy;

  const chooseEngine = (next: TtsEngine) => {
    if (next === engine) return;
    setEngine(next);
    setVoiceId("");
    saving.setFailure(null);
  };
  const test = (id: string) =>
    void trial.toggle(id, () =>
      fetchSample("voice/synthesize", TEST_TEXT, { voiceId: id, engine }),
    );
  const save = () =>
    void saving.run(async () => {
      const reply = await api.saveSetting(settingBody(current, { engine, voiceId }));
      if (!reply.ok) {
        // The box kept what it had, and so does the screen.
        setEngine(current.engine);
        setVoiceId(current.voiceId);
        return reply.message ?? "Error al guardar";
      }
      setLoad({ type: "ready", saved: reply.value });
      setEngine(reply.value.engine);
      setVoiceId(reply.value.voiceId);
      setSaved(true);
      return null;
    });

  return (
    <div className="space-y-4">
      <header>
        <h2 className="text-lg font-semibold">Voz y TTS</h2>
        <p className={mutedClass(dark)}>Elige el motor y la voz con la que te habla.</p>
        {!isAdmin && (
          <p className={mutedClass(dark)}>
            Solo el administrador puede cambiar la configuración de voz.
          </p>
        )}
      </header>

      <div className="grid gap-3 sm:grid-cols-2" role="radiogroup" aria-label="Motor TTS">
        {ENGINE_CARDS.map((card) => (
          <button
            key={card.id}
            type="button"
            role="radio"
            aria-checked={card.id === engine}
            disabled={!isAdmin}
            onClick={() => chooseEngine(card.id)}
            className={
              card.id === engine
                ? "rounded-xl border-2 border-accent p-3 text-left disabled:cursor-not-allowed"
                : "rounded-xl border border-current/15 p-3 text-left disabled:cursor-not-allowed"
            }
          >
            <span className="flex items-center justify-between gap-2">
              <span className="font-semibold">{card.title}</span>
              <span className="rounded-full bg-accent-light px-2 py-0.5 text-xs text-accent-light-fg">
                {card.badge}
              </span>
            </span>
            <span className={`mt-1 block text-sm ${mutedClass(dark)}`}>{card.text}</span>
          </button>
        ))}
      </div>

      <Card dark={dark} title="Voces">
        {voices.length === 0 ? (
          list.loading && !withoutVoices ? (
            <p className={mutedClass(dark)}>Cargando...</p>
          ) : (
            <div>
              <p>No hay voces disponibles para este idioma en este motor.</p>
              <p className={`text-sm ${mutedClass(dark)}`}>Prueba con otro motor TTS.</p>
            </div>
          )
        ) : (
          <div className="space-y-2" role="radiogroup" aria-label="Voz">
            {voices.map((voice) => (
              <div key={voice.id} className="flex items-center justify-between gap-3">
                <button
                  type="button"
                  role="radio"
                  aria-checked={voice.id === voiceId}
                  disabled={!isAdmin}
                  onClick={() => setVoiceId(voice.id)}
                  className={
                    voice.id === voiceId
                      ? "flex-1 rounded-lg border-2 border-accent px-3 py-2 text-left"
                      : "flex-1 rounded-lg border border-current/15 px-3 py-2 text-left"
                  }
                >
                  <span className="font-medium">{voice.name}</span>
                  <span className={`ml-2 text-sm ${mutedClass(dark)}`}>
                    {voice.lang !== undefined && languageLabel(voice.lang)}
                    {voice.gender && ` ${GENDER_MARKS[voice.gender]}`}
                  </span>
                </button>
                <Button
                  aria-busy={trial.playing === voice.id || undefined}
                  disabled={trial.playing !== null}
                  onClick={() => test(voice.id)}
                >
                  {trial.playing === voice.id && (
                    <Loader2 aria-hidden className="h-4 w-4 animate-spin" />
                  )}
                  Probar
                </Button>
              </div>
            ))}
          </div>
        )}
      </Card>

      {engine === "qwen3" && qwen3.state && (
        <Qwen3Panel
          api={api}
          state={qwen3.state}
          dark={dark}
          isAdmin={isAdmin}
          reload={qwen3.reload}
          onCloned={again}
        />
      )}

      <footer className="flex items-center justify-between gap-3">
        <p className={`text-sm ${mutedClass(dark)}`}>
          {changed ? "Cambios sin guardar" : `Motor activo: ${engineTitle(current.engine)}`}
        </p>
        <div className="flex items-center gap-3">
          {saved && <span role="status">Guardado</span>}
          {isAdmin && (
            <Button kind="primary" disabled={!canSave} onClick={save}>
              Guardar
            </Button>
          )}
        </div>
      </footer>
      <ErrorText>{saving.failure}</ErrorText>
    </div>
  );
}
