// The classic "Mis Archivos" page: a sidebar of five sections over the shared hooks.
import { useEffect, useRef, useState } from "react";
import { defaultCloudApi } from "../api";
import type { FileEntry } from "../entries";
import { parentPath } from "../paths";
import { useFavorites } from "../useFavorites";
import { useFolder } from "../useFolder";
import { useRecentFiles } from "../useRecentFiles";
import { useStorageSummary } from "../useStorageSummary";
import { useTrash } from "../useTrash";
import { ClassicExplorer } from "./classic/ClassicExplorer";
import { ClassicPreview } from "./classic/ClassicPreview";
import {
  ClassicFavorites,
  ClassicRecents,
  ClassicStorage,
  ClassicTrash,
} from "./classic/ClassicSections";
import { useClassicToast } from "./classic/useClassicToast";

type Section = "explorer" | "recent" | "favorites" | "trash" | "storage";

const SECTIONS: [Section, string, string][] = [
  ["explorer", "Explorador", "Navega tus archivos"],
  ["recent", "Recientes", "Accedidos recientemente"],
  ["favorites", "Favoritos", "Archivos marcados"],
  ["trash", "Papelera", "Eliminados recientemente"],
  ["storage", "Almacenamiento", "Uso de disco y cuotas"],
];

/** The classic page needs nothing from the shell: everything it shows comes from the box. */
export function ClassicMyFilesPage() {
  const api = defaultCloudApi();
  const [section, setSection] = useState<Section>("explorer");
  const [preview, setPreview] = useState<FileEntry | null>(null);
  const toast = useClassicToast();
  const folder = useFolder("classic", api);
  const trash = useTrash(api);
  const favorites = useFavorites(api);
  const reload = useRef(folder.reload);
  reload.current = folder.reload;
  const shownBefore = useRef(section);

  // Coming back to the explorer shows what the other sections changed (restores, moves).
  useEffect(() => {
    if (section === "explorer" && shownBefore.current !== "explorer") void reload.current();
    shownBefore.current = section;
  }, [section]);

  return (
    <div className="flex min-h-0 flex-col bg-vel-bg text-vel-text-primary md:h-full md:flex-row">
      <aside className="flex w-full shrink-0 flex-col gap-1 border-b border-vel-border p-4 md:w-60 md:border-b-0 md:border-r">
        <h1 className="text-lg font-semibold">Mis Archivos</h1>
        <p className="mb-3 text-xs text-vel-text-secondary">
          Tu almacenamiento privado. Sin nube, sin límites.
        </p>
        <nav aria-label="Secciones" className="flex flex-col gap-1">
          {SECTIONS.map(([id, label, hint]) => (
            <button
              key={id}
              type="button"
              aria-current={section === id ? "page" : undefined}
              className={`rounded-vel-md px-3 py-2 text-left ${section === id ? "bg-vel-surface-3" : "hover:bg-vel-surface-hover"}`}
              onClick={() => setSection(id)}
            >
              <span className="block text-sm font-medium">{label}</span>
              <span className="block text-xs text-vel-text-secondary">{hint}</span>
            </button>
          ))}
        </nav>
        <p className="mt-auto text-xs text-vel-text-secondary">Almacenamiento local activo</p>
      </aside>
      <main className="flex min-h-0 min-w-0 flex-1 flex-col overflow-auto p-4">
        {section === "explorer" && (
          <ClassicExplorer
            api={api}
            folder={folder}
            trash={trash}
            favorites={favorites}
            toast={toast}
            preview={preview}
            setPreview={setPreview}
          />
        )}
        {section === "recent" && <RecentSection toast={toast} onPreview={setPreview} />}
        {section === "favorites" && (
          <ClassicFavorites
            favorites={favorites}
            toast={toast}
            onOpen={(entry) => {
              if (entry.is_dir) {
                folder.open(entry.path);
                setSection("explorer");
              } else {
                folder.open(parentPath(entry.path));
                setPreview(entry);
              }
            }}
          />
        )}
        {section === "trash" && <ClassicTrash trash={trash} toast={toast} />}
        {section === "storage" && <StorageSection trash={trash} toast={toast} />}
        {section !== "explorer" && (
          <ClassicPreview api={api} file={preview} onClose={() => setPreview(null)} />
        )}
      </main>
      {toast.view}
    </div>
  );
}

// Each section loads when it is shown.
function RecentSection(props: {
  toast: ReturnType<typeof useClassicToast>;
  onPreview(entry: FileEntry): void;
}) {
  const recents = useRecentFiles(defaultCloudApi());
  return <ClassicRecents recents={recents} {...props} />;
}

function StorageSection(props: {
  trash: ReturnType<typeof useTrash>;
  toast: ReturnType<typeof useClassicToast>;
}) {
  const storage = useStorageSummary("classic", defaultCloudApi());
  return <ClassicStorage storage={storage} {...props} />;
}
