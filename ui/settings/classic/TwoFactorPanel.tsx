import { ShieldCheck } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import {
  Button,
  Card,
  copyText,
  ErrorText,
  fieldClass,
  mutedClass,
  useBusyAction,
} from "../../shell/kit";
import {
  createSecurityApi,
  qrImageSource,
  type SecurityApi,
  type TwoFactorSetup,
  type TwoFactorStatus,
} from "../api";
import { askText, tell } from "../../shell/asks";

const defaultApi = createSecurityApi();

const OFF: TwoFactorStatus = { enabled: false, lastUsedAt: null };

function dateText(time: string | null): string {
  if (!time) return "-";
  const at = new Date(time);
  return Number.isNaN(at.getTime()) ? "-" : at.toLocaleString("es-MX");
}

/** Two-factor sign-in: its status, the set-up with QR and backup codes, new codes and turning off. */
export function TwoFactorPanel({ dark, api = defaultApi }: { dark: boolean; api?: SecurityApi }) {
  const [status, setStatus] = useState<TwoFactorStatus | null>(null);
  // The set-up answer stays in this state only, and goes when the set-up ends either way.
  const [setup, setSetup] = useState<TwoFactorSetup | null>(null);
  const starting = useBusyAction(() => "Error iniciando 2FA");
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const load = useCallback(async () => {
    const result = await api.twoFactorStatus();
    if (alive.current) setStatus(result.ok ? result.value : OFF);
  }, [api]);
  useEffect(() => {
    void load();
  }, [load]);

  const start = () =>
    starting.run(async () => {
      const result = await api.setUpTwoFactor();
      if (!result.ok) return result.failure.detail ?? `HTTP ${result.failure.status}`;
      if (alive.current) setSetup(result.value);
      return null;
    });

  const regenerate = async () => {
    const code = await askText({
      t: "Confirma con tu código TOTP para regenerar los backup codes:",
      campo: "Código TOTP",
      verbo: "Regenerar",
      autocompletar: "one-time-code",
    });
    if (code === null || code.trim().length !== 6) return;
    try {
      const result = await api.regenerateBackupCodes(code.trim());
      if (result.ok) {
        void tell(
          "Nuevos backup codes:",
          `${result.value.join("\n")}\n\nGuárdalos en lugar seguro — los anteriores ya no funcionan.`,
        );
      } else if (result.failure.status === 0) void tell("Error regenerando backup codes");
      else void tell("Código incorrecto.");
    } catch {
      void tell("Error regenerando backup codes");
    }
  };

  const disable = async () => {
    const code = await askText({
      t: "Confirma con tu código TOTP de 6 dígitos para desactivar 2FA:",
      campo: "Código TOTP",
      verbo: "Desactivar 2FA",
      peligro: true,
      autocompletar: "one-time-code",
    });
    if (code === null || code.trim() === "") return;
    try {
      const result = await api.disableTwoFactor(code.trim());
      if (result.ok) await load();
      else if (result.failure.status === 0) void tell("Error desactivando 2FA");
      else void tell("Código incorrecto, 2FA no desactivado.");
    } catch {
      void tell("Error desactivando 2FA");
    }
  };

  const enabled = status?.enabled === true;
  return (
    <Card
      dark={dark}
      title={
        <span className="flex items-center gap-2">
          <ShieldCheck className="h-5 w-5" aria-hidden />
          Autenticación de dos factores (2FA)
        </span>
      }
      aside={
        status && (
          <span
            className={`rounded-full px-2 py-0.5 text-xs font-bold ${enabled ? "bg-emerald-500/15 text-vel-success" : "bg-slate-500/15 text-vel-text-secondary"}`}
          >
            {enabled ? "ACTIVO" : "INACTIVO"}
          </span>
        )
      }
    >
      {status && enabled && (
        <div className="flex flex-col gap-3 text-sm">
          <p>Tu cuenta exige el código TOTP en cada login.</p>
          <p className={mutedClass(dark)}>Último uso: {dateText(status.lastUsedAt)}</p>
          <div className="flex flex-wrap gap-2">
            <Button onClick={() => void regenerate()}>Regenerar backup codes</Button>
            <Button kind="danger" onClick={() => void disable()}>
              Desactivar
            </Button>
          </div>
        </div>
      )}
      {status && !enabled && !setup && (
        <div className="flex flex-col gap-3 text-sm">
          <p className={mutedClass(dark)}>
            Activa 2FA con una app autenticadora (Google Authenticator, Authy, 1Password, Aegis). Si
            te roban tu contraseña, el atacante necesitaría también tu teléfono.
          </p>
          <div>
            <Button kind="primary" disabled={starting.busy} onClick={() => void start()}>
              Activar 2FA
            </Button>
          </div>
          <ErrorText>{starting.failure}</ErrorText>
        </div>
      )}
      {setup && (
        <SetupSteps
          dark={dark}
          setup={setup}
          api={api}
          onDone={() => {
            setSetup(null);
            void load();
          }}
          onCancel={() => setSetup(null)}
        />
      )}
    </Card>
  );
}

function SetupSteps({
  dark,
  setup,
  api,
  onDone,
  onCancel,
}: {
  dark: boolean;
  setup: TwoFactorSetup;
  api: SecurityApi;
  onDone(): void;
  onCancel(): void;
}) {
  const [code, setCode] = useState("");
  const verifying = useBusyAction(() => "Código incorrecto");
  const { busy } = verifying;

  const verify = (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (code.length < 6) {
      verifying.setFailure("El código debe tener 6 dígitos");
      return;
    }
    const typed = code;
    setCode("");
    void verifying.run(async () => {
      const result = await api.verifyTwoFactor(typed);
      if (!result.ok) return result.failure.detail ?? "Código incorrecto";
      onDone();
      return null;
    });
  };

  return (
    <div className="flex flex-col gap-4 text-sm">
      <div>
        <p className="mb-2 font-medium">1. Escanea este QR con tu app autenticadora</p>
        <img
          src={qrImageSource(setup.qr)}
          alt="Código QR de 2FA"
          width={180}
          height={180}
          className="rounded-lg bg-white p-2"
        />
        <p className={`mt-2 ${mutedClass(dark)}`}>
          ¿No puedes escanear? Ingresa la clave manualmente
        </p>
        <code className="break-all font-mono text-xs">{setup.secret}</code>
      </div>
      <div>
        <p className="mb-2 font-medium">2. Guarda estos códigos de respaldo (uso único)</p>
        <ul className="mb-2 grid grid-cols-2 gap-1 font-mono text-xs">
          {setup.backupCodes.map((backup) => (
            <li key={backup}>{backup}</li>
          ))}
        </ul>
        <Button onClick={() => void copyText(setup.backupCodes.join("\n"))}>Copiar códigos</Button>
      </div>
      <form onSubmit={verify} className="flex flex-col gap-2">
        <label className="flex flex-col gap-1">
          <span className="font-medium">3. Verifica con un código de la app</span>
          <input
            autoComplete="one-time-code"
            inputMode="numeric"
            maxLength={6}
            value={code}
            onChange={(e) => setCode(e.target.value.replace(/\D/g, "").slice(0, 6))}
            className={`${fieldClass(dark)} w-40 font-mono tracking-widest`}
          />
        </label>
        <ErrorText>{verifying.failure}</ErrorText>
        <div className="flex gap-2">
          <Button kind="primary" type="submit" disabled={busy}>
            Verificar
          </Button>
          <Button onClick={onCancel}>Cancelar</Button>
        </div>
      </form>
    </div>
  );
}
