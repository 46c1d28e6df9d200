// A test page for the chat's document studio and answer pieces: a chat column with file cards that
// open the studio beside it (classic or v3), an answer with links and code, the consulted pages,
// and the clipboard assistant on demand. No product screen mounts these yet.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import {
  AnswerMarkdown,
  ClipboardAssistant,
  FileCard,
  SourcesPanel,
  StudioSplitView,
  V3StudioPanel,
  useDocumentStudio,
  type ChatFileRef,
  type LinkArtifact,
} from "../../../ui/chat";
import { setSessionTokens } from "../../../ui/shell/client";

const FILES: ChatFileRef[] = [
  { name: "plan-semana.md", ext: ".md", size: 420, rel_path: "documentos/plan-semana.md" },
  { name: "gastos.csv", ext: ".csv", size: 80, rel_path: "documentos/gastos.csv" },
  { name: "carta.docx", ext: ".docx", size: 18_000, rel_path: "documentos/carta.docx" },
];

const LINKS: LinkArtifact[] = Array.from({ length: 8 }, (_, i) => ({
  url: `https://sitio${i}.example/articulo`,
  title: `Artículo ${i}`,
  snippet: `Lo que dice el sitio ${i}`,
  kind: i === 0 ? "opened" : "source",
  domain: `sitio${i}.example`,
}));

const ANSWER = [
  "Revisé [la guía](https://docs.example/guia) y [este enlace](javascript:alert(1)).",
  "",
  "```sh",
  "npm ci --no-audit",
  "```",
].join("\n");

type Design = "classic" | "v3";

function Page({ design }: { design: Design }) {
  const studio = useDocumentStudio();
  const [clip, setClip] = useState<string | null>(null);
  const chat = (
    <div className="h-full space-y-2 overflow-auto p-4" data-testid="chat">
      {FILES.map((file) => (
        <FileCard key={file.rel_path} file={file} onOpenInStudio={studio.openDocument} />
      ))}
      <AnswerMarkdown text={ANSWER} />
      <SourcesPanel links={LINKS} />
      <textarea aria-label="Texto copiado" defaultValue="" id="clip-text" />
      <button
        type="button"
        onClick={() => setClip((document.getElementById("clip-text") as HTMLTextAreaElement).value)}
      >
        Abrir el portapapeles
      </button>
      {clip !== null && <ClipboardAssistant text={clip} onClose={() => setClip(null)} />}
    </div>
  );
  if (design === "classic") {
    return (
      <div style={{ height: "100vh" }}>
        <StudioSplitView studio={studio} chat={chat} />
      </div>
    );
  }
  return (
    <div style={{ height: "100vh", display: "flex" }}>
      <div style={{ flex: 1, minWidth: 0 }}>{chat}</div>
      <V3StudioPanel studio={studio} quickRequests={<span>Pedidos rápidos</span>} />
    </div>
  );
}

export async function mount(access: string, refresh: string, design: Design): Promise<void> {
  await setSessionTokens(access, refresh);
  document.getElementById("root")?.remove();
  const container = document.createElement("div");
  document.body.append(container);
  createRoot(container).render(<Page design={design} />);
}
