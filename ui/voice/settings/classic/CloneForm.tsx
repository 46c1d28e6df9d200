import { useRef, useState } from "react";
import { Button, ErrorText, fieldClass, mutedClass, useBusyAction } from "../../../shell/kit";
import type { VoiceGender } from "../../voiceCatalogue";
import type { VoiceSettingsApi } from "../voiceApi";
import { CLONE_AUDIO_ACCEPT, CLONE_NAME_MAX, isCloneAudio } from "../voiceSettings";

const GENDERS: readonly [VoiceGender, string][] = [
  ["female", "Femenina"],
  ["male", "Masculina"],
];

/** Cloning a voice on Qwen3-TTS from a short recording and its words. */
export function CloneForm({
  api,
  dark,
  onCloned,
}: {
  api: VoiceSettingsApi;
  dark: boolean;
  onCloned(): void;
}) {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("");
  const [gender, setGender] = useState<VoiceGender>("female");
  const [words, setWords] = useState("");
  const [audio, setAudio] = useState<File | null>(null);
  const cloning = useBusyAction();
  const { busy, failure: error, setFailure: setError } = cloning;
  const [done, setDone] = useState<string | null>(null);
  const picker = useRef<HTMLInputElement>(null);

  const empty = () => {
    setName("");
    setGender("female");
    setWords("");
    setAudio(null);
    if (picker.current) picker.current.value = "";
  };
  const pick = (file: File | undefined) => {
    setError(null);
    if (file && !isCloneAudio(file.name)) {
      setAudio(null);
      if (picker.current) picker.current.value = "";
      setError("Elige un audio WAV, FLAC u OGG.");
      return;
    }
    setAudio(file ?? null);
  };
  const create = () => {
    if (!audio) return;
    void cloning.run(async () => {
      setDone(null);
      const reply = await api.clone({ name, gender, words, audio });
      if (!reply.ok) return reply.message ?? "No se pudo clonar la voz";
      setDone(`Voz «${reply.value}» lista. Elígela en la lista de voces.`);
      empty();
      onCloned();
      return null;
    });
  };

  if (!open) {
    return (
      <div className="space-y-2">
        {done && <p role="status">{done}</p>}
        <Button onClick={() => setOpen(true)}>Clonar una voz</Button>
      </div>
    );
  }
  const complete = name.trim() !== "" && words.trim() !== "" && audio !== null;
  return (
    <div className="space-y-3 rounded-xl border border-current/15 p-4">
      <div className="flex items-center justify-between">
        <h4 className="font-semibold">Clonar una voz</h4>
        <Button
          onClick={() => {
            setOpen(false);
            setError(null);
            empty();
          }}
        >
          Cancelar
        </Button>
      </div>
      <p className={`text-sm ${mutedClass(dark)}`}>
        Sube un audio de 3 a 10 segundos de una sola persona hablando, sin música ni ruido, y
        escribe exactamente lo que dice. Usa solo voces que tengas permiso de clonar.
      </p>
      <input
        className={fieldClass(dark)}
        aria-label="Nombre de la voz"
        placeholder="Nombre de la voz"
        maxLength={CLONE_NAME_MAX}
        value={name}
        onChange={(event) => setName(event.target.value.slice(0, CLONE_NAME_MAX))}
      />
      <div className="flex gap-2" role="radiogroup" aria-label="Voz de la clonada">
        {GENDERS.map(([value, label]) => (
          <Button
            key={value}
            role="radio"
            aria-checked={gender === value}
            kind={gender === value ? "primary" : "plain"}
            onClick={() => setGender(value)}
          >
            {label}
          </Button>
        ))}
      </div>
      <textarea
        className={fieldClass(dark)}
        aria-label="Lo que se dice en el audio"
        placeholder="Lo que se dice en el audio, palabra por palabra"
        rows={3}
        value={words}
        onChange={(event) => setWords(event.target.value)}
      />
      <input
        ref={picker}
        type="file"
        aria-label="Audio de la voz"
        accept={CLONE_AUDIO_ACCEPT}
        onChange={(event) => pick(event.target.files?.[0])}
      />
      <ErrorText>{error}</ErrorText>
      {done && <p role="status">{done}</p>}
      <Button kind="primary" disabled={!complete || busy} onClick={create}>
        Crear voz
      </Button>
    </div>
  );
}
