// A test page for the shared dialogs and the v3 kit: a chat-like input with the file-mention
// picker, a classic confirmation, and a v3 page whose dangerous action goes to the box through
// `v3Request` and reports back with toasts. No product screen uses these yet.
import { useRef, useState, type KeyboardEvent } from "react";
import { createRoot } from "react-dom/client";
import { setSessionTokens } from "../../../ui/shell/client";
import {
  ConfirmDialog,
  PathMentionDropdown,
  type PathMentionHandle,
} from "../../../ui/shell/dialogs";
import {
  V3Button,
  V3Card,
  V3ConfirmCard,
  V3Row,
  useV3Toasts,
  v3Request,
  type V3Confirmation,
} from "../../../ui/shell/v3kit";

const MENTION = /@([^\s@]*)$/;

function MentionInput() {
  const [text, setText] = useState("");
  const [closed, setClosed] = useState(false);
  const picker = useRef<PathMentionHandle>(null);
  const query = closed ? null : (MENTION.exec(text)?.[1] ?? null);

  const choose = (path: string, isDirectory: boolean) => {
    const separator = path.includes("\\") ? "\\" : "/";
    const folder = isDirectory && !/[\\/]$/.test(path) ? `${path}${separator}` : path;
    setText((now) => now.replace(MENTION, `@${folder}${isDirectory ? "" : " "}`));
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (query === null || !picker.current) return;
    if (event.key === "ArrowDown") picker.current.navigateDown();
    else if (event.key === "ArrowUp") picker.current.navigateUp();
    else if (event.key === "Escape") setClosed(true);
    else if (event.key === "Enter" || event.key === "Tab") {
      if (!picker.current.selectCurrent()) return;
    } else return;
    event.preventDefault();
  };
  return (
    <div style={{ position: "relative", width: 420 }}>
      {query !== null && (
        <div style={{ position: "absolute", bottom: "100%", width: "100%" }}>
          <PathMentionDropdown
            ref={picker}
            query={query}
            onSelect={choose}
            onClose={() => setClosed(true)}
          />
        </div>
      )}
      <input
        aria-label="Mensaje"
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          setClosed(false);
        }}
        onKeyDown={onKey}
        style={{ width: "100%" }}
      />
    </div>
  );
}

function ClassicConfirm() {
  const [open, setOpen] = useState(false);
  const [deleted, setDeleted] = useState(false);
  return (
    <div>
      <button type="button" onClick={() => setOpen(true)}>
        Borrar nota
      </button>
      {deleted && <p>Nota borrada</p>}
      <ConfirmDialog
        isOpen={open}
        onClose={() => setOpen(false)}
        onConfirm={() => {
          setDeleted(true);
          setOpen(false);
        }}
        title="¿Borrar la nota?"
        message="No se puede deshacer."
        confirmLabel="Borrar"
      />
    </div>
  );
}

function V3Page() {
  const [confirmation, setConfirmation] = useState<V3Confirmation | null>(null);
  const { avisa, vista } = useV3Toasts();
  const expose = () =>
    setConfirmation({
      t: "Abrir tu servidor a internet",
      d: "Cualquiera con la dirección podrá intentar entrar.",
      verbo: "Abrir",
      campos: [
        { k: "credential", t: "Contraseña", tipo: "password" },
        { k: "totp_code", t: "Código", ancho: 120 },
      ],
      go: async (values) => {
        await v3Request("prueba/exponer", { metodo: "PUT", body: { enabled: true, ...values } });
        avisa("Servidor abierto", { cls: "ok" });
      },
    });
  return (
    <div className="v3" data-tema="claro" style={{ position: "relative", minHeight: 420 }}>
      <V3Card h="Acceso desde internet">
        <V3Row t="Abrir el servidor" d="Pide tu contraseña y un código">
          <V3Button t="Abrir…" tipo="danger" onClick={expose} />
        </V3Row>
        <V3Row t="Avisos">
          <V3Button
            t="Avisar tres"
            onClick={() => {
              avisa("Primero");
              avisa("Segundo", { deshacer: () => avisa("Deshecho", { cls: "atento" }) });
              avisa("Tercero", { cls: "mal" });
            }}
          />
        </V3Row>
      </V3Card>
      <V3ConfirmCard p={confirmation} onCerrar={() => setConfirmation(null)} />
      {vista}
    </div>
  );
}

/** Signs the page in with the given tokens and shows the test page in a root of its own. */
export async function mount(access: string, refresh: string): Promise<void> {
  await setSessionTokens(access, refresh);
  const container = document.createElement("div");
  container.id = "kit";
  document.body.append(container);
  createRoot(container).render(
    <main style={{ padding: "360px 24px 24px" }}>
      <MentionInput />
      <ClassicConfirm />
      <V3Page />
    </main>,
  );
}
