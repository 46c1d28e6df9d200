// The classic form for a new key: what it is for, how long it lasts, its permissions with the
// "Podrá:" line, whether it carries outside text, and the owner's password and code.
import { useState } from "react";
import { classicScopeSummary, turnOff, turnOn, type ScopeCatalogue } from "../../integrations";
import { Button, fieldClass, mutedClass, useBusyAction } from "../../shell/kit";
import { expiryDays, type ClassicNewKey } from "./api";

export function KeyForm({
  catalogue,
  dark,
  onCreate,
  onCancel,
}: {
  catalogue: ScopeCatalogue;
  dark: boolean;
  /** Sends the request; resolves true when the key was made. */
  onCreate(request: ClassicNewKey): Promise<boolean>;
  onCancel(): void;
}) {
  const [name, setName] = useState("");
  const [days, setDays] = useState("365");
  const [scopes, setScopes] = useState<string[]>(() => turnOn([], "chat", catalogue));
  const [untrusted, setUntrusted] = useState(false);
  const [password, setPassword] = useState("");
  const [code, setCode] = useState("");
  const creating = useBusyAction();
  const busy = creating.busy;
  const field = fieldClass(dark);
  const muted = mutedClass(dark);
  const ready = name.trim() !== "" && password !== "" && scopes.length > 0 && !busy;

  const submit = async () => {
    const request: ClassicNewKey = {
      name: name.trim(),
      scopes,
      trusted_input: !untrusted,
      expires_in_days: expiryDays(days),
      credential: password,
    };
    if (code.trim() !== "") request.totp_code = code.trim();
    await creating.run(async () => {
      const made = await onCreate(request);
      // The password and code serve one attempt only.
      setPassword("");
      setCode("");
      if (made) setName("");
    });
  };

  return (
    // The browser's own checks would stop an expiry out of range with its English bubble; the
    // form clamps it instead, so none of them run.
    <form
      className="mt-3 space-y-3 rounded-xl border border-current/10 p-4"
      aria-label="Nueva llave"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        if (ready) void submit();
      }}
    >
      <label className="block text-sm">
        <span className="mb-1 block font-medium">Nombre (para qué es)</span>
        <input
          className={field}
          placeholder="cli de mi PC, zapier, script de ventas…"
          value={name}
          onChange={(e) => setName(e.target.value)}
        />
      </label>
      <label className="block text-sm">
        <span className="mb-1 block font-medium">Caduca en (días)</span>
        <input
          className={field}
          type="number"
          min={1}
          max={3650}
          value={days}
          onChange={(e) => setDays(e.target.value)}
          // Shows the clamped number that will be sent; an emptied field stays empty (it sends 365).
          onBlur={() => {
            if (days.trim() !== "") setDays(String(expiryDays(days)));
          }}
        />
      </label>
      <fieldset className="space-y-1 text-sm">
        <legend className="mb-1 font-medium">Permisos</legend>
        {catalogue.scopes.map((s) => {
          const on = scopes.includes(s.scope);
          return (
            <label key={s.scope} className="flex items-start gap-2">
              <input
                type="checkbox"
                className="mt-1"
                checked={on}
                onChange={() =>
                  setScopes((now) =>
                    on ? turnOff(now, s.scope, catalogue) : turnOn(now, s.scope, catalogue),
                  )
                }
              />
              <span>
                <span className="font-medium">{s.label || s.scope}</span>{" "}
                <span className={muted}>
                  {s.help}
                  {s.tools.length > 0 ? ` · ${s.tools.length} tools` : ""}
                </span>
              </span>
            </label>
          );
        })}
      </fieldset>
      <p className="text-sm" aria-live="polite">
        {classicScopeSummary(scopes, catalogue)}
      </p>
      <label className="flex items-start gap-2 text-sm">
        <input
          type="checkbox"
          className="mt-1"
          checked={untrusted}
          onChange={(e) => setUntrusted(e.target.checked)}
        />
        <span>
          <span className="font-medium">Entrada no confiable</span>
          <span className={muted}>
            {" "}
            — la llave reenvía texto de terceros (un CRM, un formulario). Podrá preguntar y
            escribir, nunca actuar.
          </span>
        </span>
      </label>
      <label className="block text-sm">
        <span className="mb-1 block font-medium">Tu contraseña (para confirmar)</span>
        <input
          className={field}
          type="password"
          autoComplete="current-password"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
        />
      </label>
      <label className="block text-sm">
        <span className="mb-1 block font-medium">Código 2FA (si lo tienes activo)</span>
        <input
          className={field}
          inputMode="numeric"
          autoComplete="one-time-code"
          maxLength={10}
          value={code}
          onChange={(e) => setCode(e.target.value)}
        />
      </label>
      <div className="flex gap-2">
        <Button kind="primary" type="submit" disabled={!ready}>
          Crear llave
        </Button>
        <Button onClick={onCancel}>Cancelar</Button>
      </div>
    </form>
  );
}
