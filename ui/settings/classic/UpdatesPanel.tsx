import { RefreshCw } from "lucide-react";
import { Button, Card, mutedClass } from "../../shell/kit";
import type { ClassicPanelProps } from "../types";
import {
  classicMegabytes,
  downtimeMinutes,
  phaseLine,
  progressShare,
  scheduledAt,
  type UpdateStatus,
  type UpdaterProgress,
} from "../updates";
import { applyUpdate, postponeUpdate, type UpdateCall } from "../updatesApi";
import { useUpdateFollower } from "../useUpdateFollower";
import type { UpdateFollower } from "../updates";
import { confirmText, tell } from "../../shell/asks";

type FailedCall = Exclude<UpdateCall, { ok: true }>;

// Only a refused apply names its status; a refused postpone without a detail says what failed.
function applyFailureText(call: FailedCall): string {
  if (call.text) return call.text;
  return call.status > 0 ? `Error ${call.status}` : "No se pudo programar la actualización.";
}

function postponeFailureText(call: FailedCall): string {
  return call.text || "No se pudo posponer.";
}

function ProgressScreen({ progress, dark }: { progress: UpdaterProgress | null; dark: boolean }) {
  const share = progressShare(progress);
  const available = progress?.iaAvailable === true;
  return (
    <Card dark={dark}>
      <div className="space-y-3" aria-live="polite">
        <h2 className="text-lg font-semibold">
          {available ? "Preparando la actualización" : "Actualizando tu IA"}
        </h2>
        <p>{phaseLine(progress)}</p>
        {progress?.currentVersion && progress.targetVersion && (
          <p className={mutedClass(dark)}>
            {`${progress.currentVersion} → ${progress.targetVersion}`}
          </p>
        )}
        <div
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(share * 100)}
          className={dark ? "h-2 rounded-full bg-white/10" : "h-2 rounded-full bg-slate-200"}
        >
          <div
            className="h-2 rounded-full bg-accent transition-all"
            style={{ width: `${share * 100}%` }}
          />
        </div>
        <p className={mutedClass(dark)}>
          {available ? "Tu IA sigue disponible mientras tanto" : "Tu IA vuelve en unos minutos"}
        </p>
      </div>
    </Card>
  );
}

function ReadyUpdate({
  status,
  follower,
  dark,
}: {
  status: UpdateStatus;
  follower: UpdateFollower | null;
  dark: boolean;
}) {
  const update = status.available;
  if (!update) return null;
  const minutes = downtimeMinutes(update.downtimeS);
  const size = update.sizeBytes
    ? ` · ${classicMegabytes(update.sizeBytes)} MB (ya descargada)`
    : "";
  const scheduled = status.decision?.action === "scheduled";

  const apply = async (when: "now" | "tonight") => {
    const call = await applyUpdate(when);
    if (!call.ok) {
      // Another view or person already started it: follow that run.
      if (call.status === 409) {
        follower?.poll();
        return;
      }
      void tell(applyFailureText(call));
      return;
    }
    if (when === "now") follower?.poll();
    await follower?.refreshStatus();
  };
  const applyNow = async () => {
    const asked = `Primero se prepara todo sin interrumpir (tu IA sigue disponible); el corte real dura ~${minutes} min. ¿Actualizar ahora?`;
    if (await confirmText(asked, "Actualizar ahora", false)) await apply("now");
  };
  const postpone = async () => {
    const call = await postponeUpdate();
    if (!call.ok) void tell(postponeFailureText(call));
    await follower?.refreshStatus();
  };

  return (
    <div className="space-y-2">
      <p className="font-semibold">{update.title ?? `Versión ${update.version}`}</p>
      <p className={mutedClass(dark)}>
        {`${status.currentVersion ?? "—"} → ${update.version}${size} · ~${minutes} min sin IA`}
      </p>
      {update.highlights.length > 0 && (
        <ul className="list-disc pl-5 text-sm">
          {update.highlights.map((item, i) => (
            <li key={i}>{item}</li>
          ))}
        </ul>
      )}
      {scheduled ? (
        <div className="flex flex-wrap items-center gap-2">
          <span>{`Programada: ${scheduledAt(status.decision?.applyAt ?? null) ?? "esta noche"}`}</span>
          <Button onClick={() => void postpone()}>Cancelar programación</Button>
        </div>
      ) : (
        <div className="flex flex-wrap gap-2">
          <Button kind="primary" onClick={() => void applyNow()}>
            Actualizar ahora
          </Button>
          <Button onClick={() => void apply("tonight")}>Esta noche (2:00 a.m.)</Button>
          <Button onClick={() => void postpone()}>Recordar después</Button>
        </div>
      )}
    </div>
  );
}

/** The box's updates in the classic settings, followed live while one installs. */
export function UpdatesPanel({ dark }: ClassicPanelProps) {
  const [state, follower] = useUpdateFollower();
  if (state.view.type === "loading") return <p className={mutedClass(dark)}>Cargando...</p>;
  if (state.view.type === "progress")
    return <ProgressScreen progress={state.view.progress} dark={dark} />;
  const status = state.status;
  return (
    <div className="space-y-4">
      <header>
        <h2 className="text-lg font-semibold">Actualizaciones</h2>
        <p className={mutedClass(dark)}>
          Se descargan solas en segundo plano; solo se instalan cuando tú lo decides.
        </p>
      </header>
      {state.banner && (
        <button
          type="button"
          className="w-full rounded-xl bg-emerald-600/15 px-4 py-3 text-left text-emerald-700 dark:text-emerald-300"
          onClick={() => follower?.hideBanner()}
        >
          {`Listo — ya estás en la versión ${state.banner}.`}
        </button>
      )}
      <Card
        dark={dark}
        title={status?.available ? "Actualización disponible" : "Tu IA está al día"}
        aside={
          <Button aria-label="Revisar de nuevo" onClick={() => void follower?.refresh()}>
            <RefreshCw size={14} aria-hidden />
          </Button>
        }
      >
        <p className={mutedClass(dark)}>{`Versión actual: ${status?.currentVersion ?? "—"}`}</p>
        {status && (
          <div className="mt-3">
            <ReadyUpdate status={status} follower={follower} dark={dark} />
          </div>
        )}
      </Card>
      <p className={mutedClass(dark)}>
        Si algo falla durante la instalación, tu IA vuelve sola a la versión anterior — nunca te
        quedas con una caja rota.
      </p>
    </div>
  );
}
