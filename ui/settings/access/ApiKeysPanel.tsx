// The classic settings' "API de Velmora": the approvals programs wait for, the keys with their use
// and conversations, a new key shown once, how to connect and the public route. A failed call says
// why in the banner and leaves the lists as they were.
import { useCallback, useEffect, useRef, useState } from "react";
import { openExternal } from "../../desktop";
import {
  connectionBase,
  plainHttpUrl,
  scopeLabel,
  velmoraApi,
  type ApiCall,
  type ApiKey,
  type Exposure,
  type PendingConfirmation,
  type ScopeCatalogue,
} from "../../integrations";
import { apiBase } from "../../shell/client";
import { Button, Card, copyText, mutedClass, useMomentFlag } from "../../shell/kit";
import type { ClassicPanelProps } from "../types";
import { classicKeysApi, type ClassicKeysApi, type ClassicNewKey } from "./api";
import { ConnectSection, PublicRoute } from "./ConnectSection";
import { classicDate } from "./dates";
import { KeyConversations } from "./KeyConversations";
import { KeyForm } from "./KeyForm";

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

interface Lists {
  keys: ApiKey[];
  catalogue: ScopeCatalogue;
  confirmations: PendingConfirmation[];
  exposure: Exposure | null;
}

interface FreshKey {
  name: string;
  notice: string;
  key: string;
}

function Calls({ calls, dark }: { calls: ApiCall[]; dark: boolean }) {
  if (calls.length === 0) {
    return <p className={`mt-2 text-sm ${mutedClass(dark)}`}>Sin llamadas todavía.</p>;
  }
  return (
    <table className="mt-2 w-full text-left text-xs" aria-label="Uso">
      <tbody>
        {calls.map((c, at) => (
          <tr key={at} className="border-t border-current/10">
            <td className="py-1 pr-2">{classicDate(c.ts)}</td>
            <td className="py-1 pr-2">
              {c.method} {c.route}
              {c.tool ? ` · ${c.tool}` : ""}
            </td>
            <td className="py-1">
              {c.status ?? ""} · {c.ms ?? ""} ms
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function ApiKeysPanel({ dark, api: given }: ClassicPanelProps & { api?: ClassicKeysApi }) {
  const api = useRef(given ?? classicKeysApi()).current;
  const [lists, setLists] = useState<Lists | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [fresh, setFresh] = useState<FreshKey | null>(null);
  const [open, setOpen] = useState<{ id: string; what: "conversations" | "calls" } | null>(null);
  const [calls, setCalls] = useState<ApiCall[] | null>(null);
  const muted = mutedClass(dark);

  const load = useCallback(async () => {
    try {
      const [keys, catalogue, confirmations, exposure] = await Promise.all([
        api.keys(),
        api.catalogue(),
        api.confirmations(),
        api.exposure(),
      ]);
      setLists({ keys, catalogue, confirmations, exposure });
    } catch (failure) {
      setError(message(failure));
    }
  }, [api]);
  useEffect(() => {
    void load();
  }, [load]);

  const attempt = async (work: () => Promise<unknown>) => {
    try {
      await work();
      return true;
    } catch (failure) {
      setError(message(failure));
      return false;
    }
  };

  const create = async (request: ClassicNewKey) => {
    let made: FreshKey | null = null;
    const ok = await attempt(async () => {
      made = await api.create(request);
    });
    if (ok && made) {
      setFresh(made);
      setCreating(false);
      void load();
    }
    return ok;
  };

  const showCalls = async (key: ApiKey) => {
    if (open?.id === key.id && open.what === "calls") {
      setOpen(null);
      return;
    }
    setCalls(null);
    setOpen({ id: key.id, what: "calls" });
    await attempt(async () => setCalls(await api.calls(key.id)));
  };

  const base = connectionBase(apiBase, lists?.exposure?.mesh_hint, window.location.origin);
  const docs = plainHttpUrl(`${velmoraApi(base)}/docs`);
  const catalogue = lists?.catalogue;

  return (
    <div className="space-y-4">
      <Card dark={dark} title="API de Velmora">
        <p className={`text-sm ${muted}`}>
          Controla tu IA desde cualquier programa: un script, Claude Code, un servicio propio. Las
          llaves actúan como tú con los permisos que les des; los efectos (dispositivos, correo,
          compartir) siempre pasan por tu confirmación.
        </p>
        <button
          type="button"
          className="mt-2 text-sm font-medium text-vel-link underline disabled:opacity-50"
          disabled={!docs}
          onClick={() => {
            if (docs) openExternal(docs);
          }}
        >
          Documentación interactiva
        </button>
      </Card>

      {error && (
        <div
          role="alert"
          className="flex items-start justify-between gap-3 rounded-xl border border-red-400/40 bg-red-500/10 p-3 text-sm text-vel-danger"
        >
          <span>{error}</span>
          <button type="button" aria-label="Cerrar aviso" onClick={() => setError(null)}>
            ×
          </button>
        </div>
      )}

      {fresh && (
        <Card dark={dark} title={`Llave «${fresh.name}» — ${fresh.notice}`}>
          <code className="block break-all rounded-lg bg-black/10 p-2 text-sm">{fresh.key}</code>
          <div className="mt-2 flex gap-2">
            <CopyKey secret={fresh.key} />
            <Button onClick={() => setFresh(null)}>Cerrar</Button>
          </div>
        </Card>
      )}

      {lists && lists.confirmations.length > 0 && (
        <Card dark={dark} title="Esperan tu aprobación">
          <ul className="space-y-2">
            {lists.confirmations.map((c) => (
              <li key={c.id} className="flex flex-wrap items-center justify-between gap-2 text-sm">
                <span>
                  {c.preview}{" "}
                  {c.expires_at && (
                    <span className={muted}>caduca {classicDate(c.expires_at)}</span>
                  )}
                </span>
                <span className="flex gap-2">
                  <Button
                    kind="primary"
                    onClick={() => void attempt(() => api.answer(c.id, "approve")).then(load)}
                  >
                    Aprobar
                  </Button>
                  <Button onClick={() => void attempt(() => api.answer(c.id, "deny")).then(load)}>
                    Rechazar
                  </Button>
                </span>
              </li>
            ))}
          </ul>
        </Card>
      )}

      <Card
        dark={dark}
        title="Llaves"
        aside={
          <span className="flex gap-2">
            <Button aria-label="Recargar" onClick={() => void load()}>
              ↻
            </Button>
            <Button kind="primary" onClick={() => setCreating(true)} disabled={!catalogue}>
              Nueva llave
            </Button>
          </span>
        }
      >
        {creating && catalogue && (
          <KeyForm
            catalogue={catalogue}
            dark={dark}
            onCreate={create}
            onCancel={() => setCreating(false)}
          />
        )}
        {lists && lists.keys.length === 0 && (
          <p className={`text-sm ${muted}`}>Todavía no hay llaves.</p>
        )}
        <ul className="mt-2 space-y-3">
          {lists?.keys.map((key) => (
            <li key={key.id} aria-label={`Llave ${key.name}`} className="text-sm">
              <p className="font-medium">
                {key.name} <span className={`font-mono ${muted}`}>{key.key_prefix}…</span>{" "}
                <span className={muted}>{key.status}</span>
                {!key.trusted_input && (
                  <span className="text-vel-warning"> entrada no confiable</span>
                )}
              </p>
              {key.last_used_at && (
                <p className={muted}>
                  último uso {classicDate(key.last_used_at)}
                  {key.last_used_ip ? ` · ${key.last_used_ip}` : ""}
                </p>
              )}
              <p className={muted}>
                {key.scopes.map((s) => (catalogue ? scopeLabel(s, catalogue) : s)).join(" · ")}
              </p>
              <div className="mt-1 flex flex-wrap gap-2">
                <Button
                  onClick={() =>
                    setOpen((now) =>
                      now?.id === key.id && now.what === "conversations"
                        ? null
                        : { id: key.id, what: "conversations" },
                    )
                  }
                >
                  Conversaciones
                  {key.conversation_count > 0 ? ` (${key.conversation_count})` : ""}
                </Button>
                <Button onClick={() => void showCalls(key)}>Uso</Button>
                {key.status === "active" && (
                  <Button
                    kind="danger"
                    onClick={() => void attempt(() => api.revoke(key.id)).then(load)}
                  >
                    Revocar
                  </Button>
                )}
              </div>
              {open?.id === key.id && open.what === "conversations" && (
                <KeyConversations
                  apiKey={key}
                  api={api}
                  dark={dark}
                  onChanged={() => void load()}
                  onError={setError}
                />
              )}
              {open?.id === key.id && open.what === "calls" && calls && (
                <Calls calls={calls} dark={dark} />
              )}
            </li>
          ))}
        </ul>
      </Card>

      <ConnectSection base={base} exposure={lists?.exposure ?? null} dark={dark} />
      <PublicRoute
        exposure={lists?.exposure ?? null}
        dark={dark}
        onChange={async (enabled, credential, totp) => {
          let next: Exposure | null = null;
          const ok = await attempt(async () => {
            next = await api.setExposure(enabled, credential, totp);
          });
          if (ok && next) {
            const exposure: Exposure = next;
            setLists((now) => (now ? { ...now, exposure } : now));
          }
          return ok;
        }}
      />
    </div>
  );
}

function CopyKey({ secret }: { secret: string }) {
  const [copied, setCopied] = useMomentFlag(1_500);
  return (
    <Button
      kind="primary"
      onClick={() => void copyText(secret).then((ok) => ok && setCopied(true))}
    >
      {copied ? "Copiado" : "Copiar"}
    </Button>
  );
}
