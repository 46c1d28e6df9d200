// The classic cloud usage: the quota's bar, what is left, and which folders take the space.
import { barWidth, isQuarantine, usageFolderLabel, usageLevel, usageSize } from "./rules";
import { button, explain } from "./classicLook";
import { useCloudUsage } from "./useCloud";

const LEVEL_COLOURS = { ok: "bg-green-500", near: "bg-amber-500", full: "bg-red-500" };

export function CloudUsagePanel() {
  const { value: usage, failure, load } = useCloudUsage();
  const error = failure ? "No se pudo cargar el uso" : null;
  const level = usage ? usageLevel(usage.percent) : "ok";
  const quarantine = usage?.breakdown.find(([name, bytes]) => isQuarantine(name) && bytes > 0);
  return (
    <section className="flex flex-col gap-3">
      <div className="flex items-center justify-between">
        <h2 className="text-lg font-semibold">Uso del cloud</h2>
        <button type="button" className={`${button} bg-black/5`} onClick={() => void load()}>
          Refrescar
        </button>
      </div>
      {error && <p className="text-sm text-vel-danger">{error}</p>}
      {usage && (
        <>
          <p className="text-sm">
            {usageSize(usage.used)} de {usageSize(usage.quota)} · modo {usage.useCase}
          </p>
          <div
            className="mem-bar-usage"
            role="meter"
            aria-valuenow={usage.percent}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-label="Uso"
          >
            <span
              className={LEVEL_COLOURS[level]}
              style={{ width: `${barWidth(usage.percent)}%` }}
            />
          </div>
          <p className="text-sm">
            {usage.percent.toFixed(1)}% usado · {usageSize(usage.free)} libres
          </p>
          {level === "near" && (
            <p className="text-sm text-vel-warning">
              Estás llegando al límite. Considera borrar archivos viejos o aprobar / descartar el
              inbox para liberar espacio.
            </p>
          )}
          {level === "full" && (
            <p className="text-sm text-vel-danger">
              <strong>Cuota llena.</strong> Cualquier nuevo upload será rechazado hasta que liberes
              espacio.
            </p>
          )}
          <ul className="flex flex-col gap-1 text-sm">
            {usage.breakdown.map(([name, bytes]) => (
              <li key={name} className="flex justify-between">
                <span>{usageFolderLabel(name)}</span>
                <span>
                  {usageSize(bytes)} ·{" "}
                  {usage.used > 0 ? ((bytes / usage.used) * 100).toFixed(1) : "0.0"}%
                </span>
              </li>
            ))}
          </ul>
          {quarantine && (
            <p className="text-sm text-vel-warning">
              La cuarentena ocupa {usageSize(quarantine[1])} — cuenta hacia tu cuota. Aprueba o
              descarta los pendientes desde «Inbox del cloud».
            </p>
          )}
        </>
      )}
      <p className={explain}>
        Tu cuota del cloud depende del modo del workspace. En cualquier upload (web, Telegram,
        agente), si te queda menos espacio del que pesa el archivo el sistema rechaza la operación
        antes de tocar disco.
      </p>
    </section>
  );
}
