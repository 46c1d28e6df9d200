// "Cómo conectarse" and "Ruta pública (internet)" of the classic keys panel: where the API answers,
// the five one-line examples, and the public route switched with the owner's password and code.
import { useState } from "react";
import { buildSnippets, KEY_PLACEHOLDER, type Exposure } from "../../integrations";
import {
  Button,
  Card,
  copyText,
  fieldClass,
  mutedClass,
  useBusyAction,
  useMomentFlag,
} from "../../shell/kit";

export const COPIED_MS = 1_500;
const MESH_FALLBACK = "http://<ip-de-malla>:8080/velmora/v1";

function Example({ title, code, dark }: { title: string; code: string; dark: boolean }) {
  const [copied, setCopied] = useMomentFlag(COPIED_MS);
  return (
    <div className="space-y-1" aria-label={title}>
      <div className="flex items-center justify-between gap-2">
        <p className="text-sm font-medium">{title}</p>
        <Button onClick={() => void copyText(code).then((ok) => ok && setCopied(true))}>
          {copied ? "Copiado" : "Copiar"}
        </Button>
      </div>
      {/* Wider than its box: the focus lets the arrow keys scroll it. */}
      <code
        tabIndex={0}
        className={`block overflow-x-auto whitespace-pre rounded-lg p-2 text-xs ${dark ? "bg-black/40" : "bg-slate-100"}`}
      >
        {code}
      </code>
    </div>
  );
}

export function ConnectSection({
  base,
  exposure,
  dark,
}: {
  base: string | null;
  exposure: Exposure | null;
  dark: boolean;
}) {
  const mesh = exposure?.mesh_hint || MESH_FALLBACK;
  const first =
    exposure?.configured && exposure.enabled
      ? `Desde internet: ${exposure.public_url}. En tu red o por la malla: ${mesh}.`
      : `La caja no acepta conexiones desde internet. Usa la malla NetBird o la LAN: ${mesh}.`;
  return (
    <Card dark={dark} title="Cómo conectarse">
      <p className={`text-sm ${mutedClass(dark)}`}>{first}</p>
      <p className={`mb-3 text-sm ${mutedClass(dark)}`}>
        Cada snippet va en una sola línea: cópialo, cambia {KEY_PLACEHOLDER} por tu llave y pégalo.
      </p>
      <div className="space-y-3">
        {buildSnippets(base, "line").map((s) => (
          <Example key={s.id} title={s.title} code={s.code} dark={dark} />
        ))}
      </div>
    </Card>
  );
}

export function PublicRoute({
  exposure,
  dark,
  onChange,
}: {
  exposure: Exposure | null;
  dark: boolean;
  /** Switches the route; resolves true when the box took it. */
  onChange(enabled: boolean, credential: string, totp: string): Promise<boolean>;
}) {
  const [password, setPassword] = useState("");
  const [code, setCode] = useState("");
  const switching = useBusyAction();
  const busy = switching.busy;
  const muted = mutedClass(dark);
  if (!exposure) return null;
  const change = () =>
    switching.run(async () => {
      await onChange(!exposure.enabled, password, code.trim());
      setPassword("");
      setCode("");
    });
  return (
    <Card dark={dark} title="Ruta pública (internet)">
      {!exposure.configured ? (
        <p className={`text-sm ${muted}`}>
          Esta caja no tiene ruta pública configurada: la API solo se alcanza por la malla o la LAN.
          Los servicios que no están en la malla (Zapier, n8n en la nube) necesitan una ruta creada
          en el VPS, el host público configurado en la caja y la guía de Velmora para hacerlo.
        </p>
      ) : (
        <div className="space-y-2 text-sm">
          <p>
            Ruta: {exposure.public_url} —{" "}
            {exposure.enabled
              ? "ENCENDIDA: la API responde desde internet (solo con llave válida)."
              : "apagada: desde internet responde 403."}
          </p>
          <div className="flex flex-wrap items-end gap-2">
            <label className="block">
              <span className="mb-1 block">Tu contraseña</span>
              <input
                className={fieldClass(dark)}
                type="password"
                autoComplete="current-password"
                value={password}
                onChange={(e) => setPassword(e.target.value)}
              />
            </label>
            <label className="block">
              <span className="mb-1 block">Código 2FA (si lo tienes activo)</span>
              <input
                className={fieldClass(dark)}
                inputMode="numeric"
                autoComplete="one-time-code"
                maxLength={10}
                value={code}
                onChange={(e) => setCode(e.target.value)}
              />
            </label>
            <Button
              kind={exposure.enabled ? "plain" : "danger"}
              disabled={password === "" || busy}
              onClick={() => void change()}
            >
              {exposure.enabled ? "Apagar" : "Encender (abre la caja a internet)"}
            </Button>
          </div>
        </div>
      )}
    </Card>
  );
}
