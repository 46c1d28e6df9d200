// The classic memory page: overview, memories, the knowledge base, the assistant's personality and
// the standing instructions, each a section of its own sidebar.
import { useState } from "react";
import { ClassicDocuments, useFirstChunks } from "./ClassicDocuments";
import { ClassicInstructions, ClassicPersonality } from "./ClassicSettings";
import { ClassicMemories, ClassicOverview, useClassicMemories } from "./ClassicMemories";

type Section = "overview" | "memories" | "knowledge" | "personality" | "instructions";
const SECTIONS: { id: Section; label: string; description: string }[] = [
  { id: "overview", label: "Resumen", description: "Estado general de la memoria" },
  { id: "memories", label: "Recuerdos", description: "Lo que la IA sabe de ti" },
  { id: "knowledge", label: "Base de Conocimiento", description: "Documentos y RAG" },
  { id: "personality", label: "Personalidad", description: "Configura la identidad de la IA" },
  { id: "instructions", label: "Instrucciones", description: "Directivas personalizadas" },
];

export function ClassicMemoryPage({ dark }: { dark: boolean }) {
  const [section, setSection] = useState<Section>("overview");
  const memories = useClassicMemories();
  // The overview counts the base before its section is ever opened, and again as the section reads.
  const chunkCount = useFirstChunks().data?.length ?? 0;
  const muted = dark ? "text-white/60" : "text-vel-text-secondary";
  return (
    <div
      className={`flex min-h-0 flex-col md:h-full md:flex-row ${dark ? "text-white" : "text-slate-900"}`}
    >
      <aside className="flex w-full shrink-0 flex-col gap-1 border-b border-current/10 p-4 md:w-60 md:border-b-0 md:border-r">
        <p className={`text-xs font-semibold uppercase ${muted}`}>Memoria</p>
        <p className="mb-2 text-sm font-semibold">Central</p>
        <nav aria-label="Secciones de Memoria">
          {SECTIONS.map((item) => (
            <button
              key={item.id}
              type="button"
              aria-current={item.id === section ? "page" : undefined}
              onClick={() => setSection(item.id)}
              className={`mb-1 w-full rounded-xl px-3 py-2 text-left text-sm ${item.id === section ? "bg-accent text-white" : "hover:bg-black/5"}`}
            >
              <span className="block font-medium">{item.label}</span>
              <span className="block text-xs opacity-90">{item.description}</span>
            </button>
          ))}
        </nav>
        <p className={`mt-auto text-xs ${muted}`}>Almacenamiento local activo</p>
      </aside>
      <main className="min-w-0 flex-1 overflow-y-auto p-6">
        {section === "overview" && (
          <ClassicOverview
            memories={memories.list}
            chunkCount={chunkCount}
            onOpen={(next) => setSection(next)}
          />
        )}
        {section === "memories" && <ClassicMemories state={memories} dark={dark} />}
        {section === "knowledge" && <ClassicDocuments />}
        {section === "personality" && <ClassicPersonality />}
        {section === "instructions" && <ClassicInstructions />}
      </main>
    </div>
  );
}
