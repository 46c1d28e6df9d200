import { X } from "lucide-react";
import { useEffect, useRef, useState, type ComponentType } from "react";
import { mutedClass } from "../../shell/kit";
import { classicSections, classicStartSection, type ClassicSectionId } from "../sections";
import type { ClassicPanelProps, SettingsProps } from "../types";
import { ProfilesPanel } from "./ProfilesPanel";
import { SecuritySessionsPanel } from "./SecuritySessionsPanel";

/** How long the open panel takes to fade before the chosen one shows. */
export const PANEL_FADE_MS = 140;

function Missing({ id }: { id: string }) {
  return <p className="font-mono text-sm opacity-70">{id}</p>;
}

/** The classic settings: the list of sections beside the open panel. */
export function ClassicSettingsPage({
  auth,
  dark,
  initialSection,
  onClose,
  panels,
}: SettingsProps) {
  const sections = classicSections(auth.useCase);
  const [open, setOpen] = useState<ClassicSectionId>(() =>
    classicStartSection(initialSection, auth.useCase),
  );
  const [shown, setShown] = useState(true);
  const timer = useRef<number | undefined>(undefined);
  // The section last chosen, shown or still fading in: a second click within the fade wins.
  const wanted = useRef(open);
  useEffect(() => () => window.clearTimeout(timer.current), []);

  const choose = (id: ClassicSectionId) => {
    if (id === wanted.current) return;
    wanted.current = id;
    window.clearTimeout(timer.current);
    setShown(false);
    timer.current = window.setTimeout(() => {
      setOpen(id);
      setShown(true);
    }, PANEL_FADE_MS);
  };

  const current = sections.find((s) => s.id === open) ?? sections[0];
  let Panel: ComponentType<ClassicPanelProps> | undefined;
  if (current.id === "profiles") Panel = ProfilesPanel;
  else if (current.id === "security") Panel = SecuritySessionsPanel;
  else Panel = panels?.[current.id];

  return (
    <div className={`flex h-full min-h-0 flex-col ${dark ? "text-white" : "text-slate-900"}`}>
      <header className="flex items-center justify-between gap-4 px-6 pt-6">
        <div>
          <h1 className="text-2xl font-bold">Configuración</h1>
          <p className={`text-sm ${mutedClass(dark)}`}>Ajusta tu experiencia</p>
        </div>
        <button
          type="button"
          onClick={onClose}
          aria-label="Cerrar configuración"
          className="rounded-lg p-2 hover:bg-black/5 dark:hover:bg-white/10"
        >
          <X className="h-5 w-5" aria-hidden />
        </button>
      </header>
      <div className="flex min-h-0 flex-1 flex-col gap-6 p-6 md:flex-row">
        <nav aria-label="Secciones" className="w-full shrink-0 overflow-y-auto md:w-60">
          <ul className="flex flex-col gap-1">
            {sections.map((section) => {
              const active = section.id === current.id;
              return (
                <li key={section.id}>
                  <button
                    type="button"
                    aria-current={active ? "page" : undefined}
                    onClick={() => choose(section.id)}
                    className={`w-full rounded-xl px-3 py-2 text-left text-sm transition ${
                      active
                        ? "bg-accent text-white"
                        : dark
                          ? "hover:bg-white/10"
                          : "hover:bg-slate-100"
                    }`}
                  >
                    <span className="block font-medium">{section.label}</span>
                    {active && (
                      <span className="block text-xs opacity-90">{section.description}</span>
                    )}
                  </button>
                </li>
              );
            })}
          </ul>
        </nav>
        <main
          aria-label={current.label}
          className="min-w-0 flex-1 overflow-y-auto transition-opacity"
          style={{ opacity: shown ? 1 : 0, transitionDuration: `${PANEL_FADE_MS}ms` }}
        >
          {Panel ? (
            <Panel
              key={current.id}
              auth={auth}
              dark={dark}
              isAdmin={auth.profile?.role === "admin"}
              onClose={onClose}
            />
          ) : (
            <Missing id={current.id} />
          )}
        </main>
      </div>
    </div>
  );
}
