// The classic section "Claves API": the secrets vault. A value lives only in its masked field
// until it is sent, and the field is emptied right after; the list shows only what the box masked.
import { useCallback, useEffect, useRef, useState } from "react";
import { classicCall, paths, readSecrets, type Secret } from "../api";
import type { FlowTimers } from "../linkFlow";
import { classicRelativeTime, secretNameFor, VAULT_PRESETS } from "../rules";
import { Card, Notice, SectionHead, fieldClass, primaryButton, quietButton } from "./parts";
import { windowTimers } from "../timers";
import { confirmText, type Confirm } from "../../shell/asks";
import { useBusyAction } from "../../shell/kit";

export const SAVED_MS = 2_500;

export interface KeysSectionProps {
  timers?: FlowTimers;
  now?: () => number;
  confirm?: Confirm;
}

export function KeysSection({
  timers = windowTimers,
  now = Date.now,
  confirm = confirmText,
}: KeysSectionProps) {
  const [secrets, setSecrets] = useState<Secret[] | null>(null);
  const [open, setOpen] = useState(false);
  const [service, setService] = useState<string | null>(null);
  const [name, setName] = useState("");
  const [value, setValue] = useState("");
  // What the save came to is told in `result`, a success as much as a refusal.
  const saving = useBusyAction();
  const { busy } = saving;
  const [result, setResult] = useState<{ ok: boolean; text: string } | null>(null);
  const savedTimer = useRef<unknown>(null);

  const load = useCallback(async () => {
    const reply = await classicCall("integrations/secrets");
    setSecrets(reply.ok ? readSecrets(reply.body) : []);
  }, []);
  useEffect(() => {
    void load();
    return () => {
      if (savedTimer.current !== null) timers.clearTimeout(savedTimer.current);
    };
  }, [load, timers]);

  const preset = VAULT_PRESETS.find((p) => p.service === service);
  const choose = (chosen: string) => {
    setService(chosen);
    if (name.trim() === "") setName(secretNameFor(chosen));
  };
  const save = () => {
    if (name.trim() === "" || value === "") return;
    void saving.run(async () => {
      setResult(null);
      const reply = await classicCall("integrations/secrets", {
        body: { name: name.trim(), service: service ?? "", value },
      });
      // The typed value goes in every case: it must not stay on screen after it left for the box.
      setValue("");
      if (!reply.ok) {
        setResult({ ok: false, text: reply.detail ?? "Error al guardar la clave" });
        return;
      }
      setName("");
      setService(null);
      setResult({ ok: true, text: "Clave guardada y cifrada" });
      if (savedTimer.current !== null) timers.clearTimeout(savedTimer.current);
      savedTimer.current = timers.setTimeout(() => {
        savedTimer.current = null;
        setResult(null);
        setOpen(false);
        void load();
      }, SAVED_MS);
    });
  };
  const remove = async (secret: Secret) => {
    const text = `Eliminar la clave "${secret.name}"? Esta acción no se puede deshacer.`;
    if (!(await confirm(text, "Eliminar"))) return;
    const reply = await classicCall(paths.secret(secret.id), { method: "DELETE" });
    if (reply.ok) setSecrets((list) => (list ?? []).filter((s) => s.id !== secret.id));
    else setResult({ ok: false, text: reply.detail ?? "Error al eliminar la clave" });
  };

  return (
    <div className="flex flex-col gap-5">
      <div className="flex items-start gap-3">
        <div className="flex-1">
          <SectionHead
            title="Bóveda de Claves"
            text="Almacena y gestiona claves API de forma segura con cifrado AES-256"
          />
        </div>
        <button type="button" className={primaryButton} onClick={() => setOpen(true)}>
          Nueva clave
        </button>
      </div>
      <Card>
        <h3 className="font-semibold">Cifrado en reposo (Encryption at Rest)</h3>
        <p className="text-sm opacity-70">
          Cada clave se cifra con Fernet (AES-256-CBC + HMAC) antes de llegar a la base de datos. Se
          descifra en RAM solo cuando un agente la necesita, y se elimina inmediatamente después.
        </p>
      </Card>
      {open && (
        <Card>
          <h3 className="mb-3 font-semibold">Agregar nueva clave</h3>
          <p className="mb-1 text-sm">Servicio</p>
          <div role="group" aria-label="Servicio" className="mb-3 flex flex-wrap gap-2">
            {VAULT_PRESETS.map((p) => (
              <button
                key={p.service}
                type="button"
                aria-pressed={service === p.service}
                className={`${quietButton} ${service === p.service ? "border-accent bg-accent-light" : ""}`}
                onClick={() => choose(p.service)}
              >
                {p.service}
              </button>
            ))}
          </div>
          <label className="mb-3 flex flex-col gap-1 text-sm">
            Nombre de la variable
            <input className={fieldClass} value={name} onChange={(e) => setName(e.target.value)} />
            <span className="text-xs opacity-70">
              Nombre descriptivo para identificar esta clave
            </span>
          </label>
          <label className="mb-3 flex flex-col gap-1 text-sm">
            Valor secreto
            <input
              className={`${fieldClass} font-mono`}
              type="password"
              autoComplete="off"
              spellCheck={false}
              placeholder={preset?.placeholder ?? "Pega tu clave aquí"}
              value={value}
              onChange={(e) => setValue(e.target.value)}
            />
            <span className="text-xs opacity-70">Este valor se cifrará antes de almacenarse</span>
          </label>
          {result && <Notice tone={result.ok ? "ok" : "bad"} text={result.text} />}
          <div className="mt-3 flex gap-2">
            <button
              type="button"
              className={primaryButton}
              disabled={busy || name.trim() === "" || value === ""}
              onClick={save}
            >
              Cifrar y guardar
            </button>
            <button
              type="button"
              className={quietButton}
              onClick={() => {
                setOpen(false);
                setValue("");
              }}
            >
              Cancelar
            </button>
          </div>
        </Card>
      )}
      <Card>
        {secrets === null && <p className="text-sm opacity-70">Cargando…</p>}
        {secrets !== null && secrets.length === 0 && (
          <div className="py-4 text-center">
            <p className="font-semibold">No hay claves almacenadas</p>
            <p className="text-sm opacity-70">
              Las claves que agregues se cifrarán y estarán disponibles para tus agentes de forma
              segura
            </p>
          </div>
        )}
        <ul className="flex flex-col gap-2">
          {(secrets ?? []).map((secret) => (
            <li
              key={secret.id}
              className="flex flex-wrap items-center gap-3 rounded-xl border border-current/10 p-3"
            >
              <span className="flex-1">
                <span className="block font-mono text-sm font-medium">{secret.name}</span>
                <span className="block font-mono text-xs opacity-70">{secret.masked_value}</span>
              </span>
              {secret.service && <span className="text-xs opacity-70">{secret.service}</span>}
              <span className="text-xs opacity-70">
                {classicRelativeTime(secret.created_at, now())}
              </span>
              <button
                type="button"
                className={quietButton}
                aria-label={`Eliminar clave ${secret.name}`}
                onClick={() => void remove(secret)}
              >
                Eliminar clave
              </button>
            </li>
          ))}
        </ul>
      </Card>
    </div>
  );
}
