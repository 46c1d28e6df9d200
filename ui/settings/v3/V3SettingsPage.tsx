import { useCallback, useState, type ComponentType } from "react";
import { readStorage, writeStorage } from "../../platform";
import { V3ConfirmCard, useV3Toasts, type V3Confirmation } from "../../shell/v3kit";
import {
  V3_SECTION_KEY,
  V3_SETTINGS_GROUPS,
  v3Breadcrumb,
  v3StartSection,
  type V3SectionId,
} from "../sections";
import type { SettingsProps, V3SectionProps } from "../types";
import { V3ProfileSection } from "./V3ProfileSection";
import { V3SecuritySection } from "./V3SecuritySection";

/** The v3 settings: the grouped sections beside the open one, with a breadcrumb above it. */
export function V3SettingsPage({ auth, onTab, v3Sections }: SettingsProps) {
  const [open, setOpen] = useState<V3SectionId>(() => v3StartSection(readStorage(V3_SECTION_KEY)));
  const [asking, setAsking] = useState<V3Confirmation | null>(null);
  const toasts = useV3Toasts();
  const { avisa: toast } = toasts;

  const choose = (id: V3SectionId) => {
    setOpen(id);
    writeStorage(V3_SECTION_KEY, id);
  };
  const avisa = useCallback<V3SectionProps["avisa"]>(
    (text, tono) => toast(text, tono ? { cls: tono } : undefined),
    [toast],
  );
  const pide = useCallback((request: V3Confirmation) => setAsking(request), []);

  let Section: ComponentType<V3SectionProps> | undefined;
  if (open === "profiles") Section = V3ProfileSection;
  else if (open === "security") Section = V3SecuritySection;
  else Section = v3Sections?.[open];

  return (
    // In a narrow window the sections stand above the open one rather than beside it.
    <div className="flex h-full min-h-0 max-md:flex-col" style={{ color: "var(--tx1)" }}>
      <nav
        aria-label="Secciones"
        className="w-56 shrink-0 overflow-y-auto px-4 py-6 max-md:max-h-[35%] max-md:w-full max-md:py-3"
      >
        {V3_SETTINGS_GROUPS.map(({ group, sections }) => (
          <div key={group} className="mb-4">
            <p
              className="mb-1 px-2 text-xs font-semibold uppercase"
              style={{ color: "var(--tx3)" }}
            >
              {group}
            </p>
            <ul>
              {sections.map((section) => (
                <li key={section.id}>
                  <button
                    type="button"
                    aria-current={section.id === open ? "page" : undefined}
                    onClick={() => choose(section.id)}
                    className="w-full rounded-lg px-2 py-1.5 text-left text-sm"
                    style={
                      section.id === open
                        ? { background: "rgba(var(--tinta), 0.08)", fontWeight: 600 }
                        : undefined
                    }
                  >
                    {section.label}
                  </button>
                </li>
              ))}
            </ul>
          </div>
        ))}
      </nav>
      <main className="min-w-0 flex-1 overflow-y-auto px-8 py-6 max-md:px-4">
        <header className="mb-5">
          <h1 className="fd text-2xl">Configuración</h1>
          <p className="text-sm" style={{ color: "var(--tx2)" }}>
            {v3Breadcrumb(open)}
          </p>
        </header>
        <div className="flex max-w-2xl flex-col gap-4">
          {Section ? (
            <Section
              key={open}
              agente={auth.agentName}
              auth={auth}
              onTab={onTab}
              avisa={avisa}
              pide={pide}
            />
          ) : (
            <p className="font-mono text-sm opacity-70">{open}</p>
          )}
        </div>
      </main>
      <V3ConfirmCard p={asking} onCerrar={() => setAsking(null)} />
      {toasts.vista}
    </div>
  );
}
