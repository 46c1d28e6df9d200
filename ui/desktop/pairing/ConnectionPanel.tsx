import { useState } from "react";
import { getMeshBase } from "../../shell/client";
import { isDesktopHost } from "../bridge/commands";
import { isPairingCode } from "./codes";
import { pairWithCode, unlinkBox } from "./link";

const errorText = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

/** The classic settings' "Conexión": the paired box, unlinking it, and pairing by code. */
export function ConnectionPanel() {
  const [mesh, setMesh] = useState(getMeshBase);
  const [code, setCode] = useState("");
  const [running, setRunning] = useState(false);
  const [note, setNote] = useState<{ ok: boolean; t: string } | null>(null);

  const vincular = async () => {
    if (running || !isPairingCode(code.trim())) return;
    setRunning(true);
    setNote(null);
    try {
      const result = await pairWithCode(code.trim());
      setNote({ ok: true, t: result.note });
      setCode("");
    } catch (error) {
      setNote({ ok: false, t: errorText(error, "No se pudo emparejar.") });
    } finally {
      setMesh(getMeshBase());
      setRunning(false);
    }
  };
  const desvincular = async () => {
    await unlinkBox();
    setMesh(getMeshBase());
  };

  return (
    <section aria-labelledby="velmora-connection-title" className="flex flex-col gap-4">
      <h2 id="velmora-connection-title" className="text-lg font-semibold">
        Conexión
      </h2>
      <p className="text-sm opacity-80">
        Vincula este equipo con tu unidad Velmora para hablar con ella por su{" "}
        <strong>malla privada</strong> (P2P, sin pasar por la nube). Teclea el código que viene en
        tu caja.
      </p>
      {mesh ? (
        <p className="flex flex-wrap items-center gap-2 text-sm">
          <span aria-hidden className="h-2 w-2 rounded-full bg-emerald-500" />
          <span>Conectado por la malla — {mesh}</span>
          <button
            type="button"
            className="rounded border border-current px-2 py-0.5 text-xs"
            onClick={() => void desvincular()}
          >
            Desvincular
          </button>
        </p>
      ) : (
        <p className="flex items-center gap-2 text-sm opacity-80">
          <span aria-hidden className="h-2 w-2 rounded-full bg-gray-400" />
          <span>Sin caja vinculada (transporte por defecto)</span>
        </p>
      )}
      <div className="flex flex-wrap items-end gap-2">
        <label className="flex flex-col gap-1 text-sm">
          Código de emparejamiento
          <input
            className="rounded-md border border-gray-300 bg-transparent px-3 py-2 font-mono dark:border-gray-600"
            placeholder="VLM1-XXXX-XXXX"
            autoComplete="off"
            spellCheck={false}
            value={code}
            onChange={(event) => setCode(event.target.value.toUpperCase())}
          />
        </label>
        <button
          type="button"
          className="rounded-md bg-blue-600 px-4 py-2 text-sm font-medium text-white disabled:opacity-50"
          disabled={running || !isPairingCode(code.trim())}
          onClick={() => void vincular()}
        >
          Vincular
        </button>
      </div>
      {note && (
        <p
          role={note.ok ? "status" : "alert"}
          className={note.ok ? "text-sm text-vel-success" : "text-sm text-vel-danger"}
        >
          {note.t}
        </p>
      )}
      {!isDesktopHost() && (
        <p className="text-xs opacity-70">
          En el navegador no hay cliente de malla. La conexión P2P se activa en la app de
          escritorio.
        </p>
      )}
    </section>
  );
}
