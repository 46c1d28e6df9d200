// The classic cloud inbox: the files that came in through outside channels wait here for the
// user to approve them into the indexed cloud, to a folder of their choosing, or to delete them.
import { useEffect, useState } from "react";
import { classicSize } from "../sizes";
import { cloudApi, cloudFailureText, inboxPreview, type InboxItem } from "./cloudApi";
import { button, explain, input } from "./classicLook";
import { withoutStamp } from "./rules";
import { useCloudInbox } from "./useCloud";
import { confirmText } from "../../shell/asks";

const TARGETS = ["documents", "images", "audio", "data", "spreadsheets", "misc"];
const CUSTOM = "__custom__";

function classicAge(iso: string, now: number): string {
  const at = Date.parse(iso);
  if (!Number.isFinite(at)) return "";
  const seconds = Math.max(0, Math.floor((now - at) / 1000));
  if (seconds < 60) return "hace segundos";
  if (seconds < 3600) return `hace ${Math.floor(seconds / 60)} min`;
  if (seconds < 86_400) return `hace ${Math.floor(seconds / 3600)} h`;
  if (seconds < 30 * 86_400) return `hace ${Math.floor(seconds / 86_400)} d`;
  return new Date(at).toLocaleDateString("es");
}

export function CloudInboxPanel() {
  const { value, failure, load, dismiss } = useCloudInbox();
  const items = value ?? [];
  const banner = failure ? "No se pudo cargar el inbox" : null;
  return (
    <section className="flex flex-col gap-3">
      <div className="flex items-center justify-between">
        <h2 className="text-lg font-semibold">Cuarentena del cloud</h2>
        <button type="button" className={`${button} bg-black/5`} onClick={() => void load()}>
          Refrescar
        </button>
      </div>
      {banner && (
        <div
          role="alert"
          className="flex justify-between rounded-lg bg-red-500/10 p-2 text-sm text-vel-danger"
        >
          {banner}
          <button type="button" aria-label="Cerrar" onClick={dismiss}>
            ×
          </button>
        </div>
      )}
      <p className={explain}>
        Aquí aterrizan los archivos que llegan por canales externos (Telegram, email, webhooks). Tu
        aprobación los mueve a la nube indexada y desencadena AV scan, extracción en sandbox y
        cifrado at-rest.
      </p>
      {items.length === 0 && !banner && (
        <p className="text-sm opacity-70">
          Inbox vacío. Cuando alguien te mande un archivo por Telegram aparecerá aquí.
        </p>
      )}
      {items.map((item) => (
        <InboxRow key={item.rel_path} item={item} onChanged={load} />
      ))}
    </section>
  );
}

function InboxRow({ item, onChanged }: { item: InboxItem; onChanged(): Promise<void> }) {
  const suggestedTop = item.suggested_subfolder.split("/")[0];
  const exact = TARGETS.includes(item.suggested_subfolder);
  const [target, setTarget] = useState(exact ? item.suggested_subfolder : CUSTOM);
  const [custom, setCustom] = useState(exact ? `${suggestedTop}/` : item.suggested_subfolder);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [preview, setPreview] = useState<string | null>(null);
  useEffect(() => {
    if (!item.is_image) return undefined;
    let url: string | null = null;
    let live = true;
    void inboxPreview(item).then((made) => {
      url = made;
      if (live) setPreview(made);
      else if (made) URL.revokeObjectURL(made);
    });
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [item]);
  const name = withoutStamp(item.name);
  const approve = async () => {
    const targetPath = target === CUSTOM ? custom.trim() : target;
    setBusy(true);
    const answer = await cloudApi.approve(item.rel_path, { target_path: targetPath });
    if (!answer.ok) setError(cloudFailureText(answer, "No se pudo aprobar"));
    else await onChanged();
    setBusy(false);
  };
  const remove = async () => {
    if (
      !(await confirmText(
        `¿Borrar «${name}» del inbox? Esta acción se audita y no se puede deshacer.`,
        "Borrar",
      ))
    )
      return;
    const answer = await cloudApi.discard(item.rel_path);
    if (!answer.ok) setError("No se pudo eliminar");
    else await onChanged();
  };
  return (
    <div className="flex gap-3 rounded-xl border border-current/10 p-3" aria-busy={busy}>
      {preview ? (
        <img src={preview} alt="" className="h-14 w-14 rounded object-cover" />
      ) : (
        <span
          aria-hidden
          className="flex h-14 w-14 items-center justify-center rounded bg-black/5 text-xs"
        >
          {suggestedTop}
        </span>
      )}
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <p className="truncate text-sm font-medium">{name}</p>
        <p className="text-xs opacity-70">
          {classicSize(item.size_bytes)} · {classicAge(item.mtime, Date.now())}
        </p>
        <div className="flex flex-wrap gap-2">
          <select
            aria-label={`Destino de ${name}`}
            className={input}
            value={target}
            onChange={(e) => setTarget(e.target.value)}
          >
            {TARGETS.map((t) => (
              <option key={t} value={t}>
                {t}/
              </option>
            ))}
            <option value={CUSTOM}>subcarpeta personalizada…</option>
          </select>
          {target === CUSTOM && (
            <input
              aria-label="Subcarpeta"
              className={input}
              placeholder="ej: images/Crimen y Castigo"
              value={custom}
              onChange={(e) => setCustom(e.target.value)}
            />
          )}
          <button
            type="button"
            className={`${button} bg-accent text-white`}
            disabled={busy}
            onClick={() => void approve()}
          >
            {busy ? "Aprobando…" : "Aprobar"}
          </button>
          <button
            type="button"
            className={`${button} text-vel-danger`}
            disabled={busy}
            onClick={() => void remove()}
          >
            Eliminar
          </button>
        </div>
        {error && <p className="text-xs text-vel-danger">{error}</p>}
      </div>
    </div>
  );
}
