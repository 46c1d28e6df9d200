// The chosen number's autonomy with its topics, and its groups with the alias, in the v3 tab.
import { useEffect, useState } from "react";
import { V3Card, V3Explain, V3Button, V3Segmented } from "../../shell/v3kit";
import type { V3ConnectionTabProps } from "../v3/V3IntegrationsPage";
import { numberPath, v3Call } from "./api";
import {
  commaPieces,
  GROUP_MODE_EXPLAINED,
  GROUP_MODES,
  groupName,
  groupsView,
  readAlias,
  readGroups,
  type Group,
  type GroupMode,
  type WhatsAppNumber,
} from "./model";
import { onRovingKeyDown, rovingTabIndex, useBoxQuery } from "../../shell/kit";

const say = (failure: unknown, fallback: string) =>
  failure instanceof Error && failure.message ? failure.message : fallback;

export const v3Levels = (agent: string) =>
  [
    ["Sordo", "Sordo: no leo estos chats. WhatsApp sigue conectado, pero no hago nada con él."],
    ["Escucha", "Escucha: leo tus chats y te aviso solo de lo que te toca. No respondo nada."],
    [
      "Borrador",
      "Borrador: además, en Lo que te perdiste te dejo respuestas listas. Tú decides si las mandas.",
    ],
    [
      "Confirmado",
      "Confirmado: por ahora igual que Borrador: te dejo la respuesta lista y sale solo cuando tú dices que sí.",
    ],
    [
      "Autónomo",
      `Autónomo: ${agent} contesta por su cuenta en los temas que elegiste; lo que mande lo ves en Lo que te perdiste.`,
    ],
  ] as const;

interface AutonomyProps {
  number: WhatsAppNumber;
  agent: string;
  avisa: V3ConnectionTabProps["avisa"];
  confirma: V3ConnectionTabProps["confirma"];
  onChanged(): void;
}

export function V3Autonomy({ number: n, agent, avisa, confirma, onChanged }: AutonomyProps) {
  const levels = v3Levels(agent);
  const [topics, setTopics] = useState(n.scoped_topics.join(", "));
  const put = async (body: unknown) => v3Call(numberPath(n.id, "config"), { metodo: "PUT", body });
  const choose = (level: number) => {
    if (level === n.autonomy_level || level > n.autonomy_max) return;
    const apply = async () => {
      try {
        await put({ autonomy_level: level });
        avisa(`${n.name}: ${levels[level]?.[0] ?? ""}`, { cls: "ok" });
      } catch (failure) {
        avisa(say(failure, "No pude cambiarlo"), { cls: "mal" });
      }
      onChanged();
    };
    if (level === 4) {
      confirma({
        t: `¿Dejar que ${agent} responda sola?`,
        d: `En Autónomo, ${agent} contesta por su cuenta en los temas que elegiste, sin pedirte permiso cada vez. Lo que mande lo ves en Lo que te perdiste.`,
        verbo: "Sí, que responda",
        go: apply,
      });
    } else void apply();
  };
  const saveTopics = async () => {
    try {
      await put({ scoped_topics: commaPieces(topics) });
      avisa("Guardé los temas", { cls: "ok" });
      onChanged();
    } catch (failure) {
      avisa(say(failure, "No pude guardarlos"), { cls: "mal" });
    }
  };
  return (
    <V3Card h={`Qué tanto hace ${agent} en ${n.name}`}>
      <div
        className="int-levels"
        role="radiogroup"
        aria-label="Qué tanto hace"
        onKeyDown={onRovingKeyDown}
      >
        {levels.map(([label, help], level) => (
          <button
            key={label}
            type="button"
            role="radio"
            aria-checked={level === n.autonomy_level}
            tabIndex={rovingTabIndex(level === n.autonomy_level)}
            disabled={level > n.autonomy_max}
            title={
              level > n.autonomy_max
                ? "Autónomo es solo para números que atienden a clientes"
                : undefined
            }
            className={level === n.autonomy_level ? "int-level on" : "int-level"}
            onClick={() => choose(level)}
          >
            <span className="int-level-t">{label}</span>
            <span className="int-level-d">{help}</span>
          </button>
        ))}
      </div>
      {n.autonomy_max === 4 && (
        <label className="int-field">
          <span>
            Temas que atiende en Autónomo (separados por coma); de lo demás te deja un borrador
          </span>
          <input value={topics} onChange={(e) => setTopics(e.target.value)} />
          <V3Button t="Guardar" onClick={() => void saveTopics()} />
        </label>
      )}
    </V3Card>
  );
}

export const ALIAS_MAX = 200;

export function V3Groups({ id, avisa }: { id: string; avisa: V3ConnectionTabProps["avisa"] }) {
  const [groups, setGroups] = useState<Group[] | null>(null);
  const [alias, setAlias] = useState("");
  const [savedAlias, setSavedAlias] = useState("");
  const [query, setQuery] = useState("");
  const [changed, setChanged] = useState<string | null>(null);

  // The alias field starts from what the box keeps; a failed read shows no groups.
  const listing = useBoxQuery({
    key: ["whatsapp", "groups", id],
    read: async () => readGroups(await v3Call(numberPath(id, "groups"))),
  });
  const read = listing.data;
  useEffect(() => {
    if (listing.isError) setGroups([]);
  }, [listing.isError]);
  useEffect(() => {
    if (!read) return;
    setGroups(read.groups);
    setAlias(read.alias.join(", "));
    setSavedAlias(read.alias.join(", "));
  }, [read]);

  const saveAlias = async () => {
    try {
      const kept = readAlias(
        await v3Call(numberPath(id, "alias"), {
          metodo: "PUT",
          body: { alias: commaPieces(alias) },
        }),
      ).join(", ");
      setAlias(kept);
      setSavedAlias(kept);
      avisa("Guardé cómo te dicen", { cls: "ok" });
    } catch (failure) {
      avisa(say(failure, "No pude guardarlo"), { cls: "mal" });
    }
  };
  const setMode = async (group: Group, mode: GroupMode) => {
    const before = group.mode;
    const put = (m: GroupMode) =>
      setGroups(
        (now) => now?.map((g) => (g.chat_jid === group.chat_jid ? { ...g, mode: m } : g)) ?? now,
      );
    put(mode);
    setChanged(group.chat_jid);
    try {
      await v3Call(numberPath(id, "group-mode"), {
        metodo: "PUT",
        body: { chat_jid: group.chat_jid, mode },
      });
    } catch (failure) {
      put(before);
      avisa(say(failure, "No pude cambiarlo"), { cls: "mal" });
    }
  };

  const view = groupsView(groups ?? [], query);
  return (
    <V3Card h="Grupos">
      <label className="int-field">
        <span>Cómo te dicen en los grupos (separados por coma): así sé cuándo te hablan a ti</span>
        <input
          value={alias}
          maxLength={ALIAS_MAX}
          onChange={(e) => setAlias(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && alias !== savedAlias) void saveAlias();
          }}
        />
        <V3Button t="Guardar" disabled={alias === savedAlias} onClick={() => void saveAlias()} />
      </label>
      {groups === null && <V3Explain>Leyendo…</V3Explain>}
      {groups?.length === 0 && (
        <V3Explain>Todavía no veo tus grupos. Aparecen cuando este número se conecta.</V3Explain>
      )}
      {view.searchable && (
        <input
          type="search"
          className="int-search"
          aria-label={`Buscar entre tus ${groups?.length ?? 0} grupos`}
          placeholder={`Buscar entre tus ${groups?.length ?? 0} grupos`}
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
      )}
      {groups && groups.length > 0 && view.rows.length === 0 && (
        <V3Explain>Ningún grupo se llama así.</V3Explain>
      )}
      <ul className="int-groups" aria-label="Grupos">
        {view.rows.map((g) => (
          <li key={g.chat_jid}>
            <span>{groupName(g)}</span>
            <V3Segmented<GroupMode>
              valor={g.mode}
              opciones={GROUP_MODES}
              onChange={(mode) => void setMode(g, mode)}
            />
            {changed === g.chat_jid && <V3Explain>{GROUP_MODE_EXPLAINED[g.mode]}</V3Explain>}
          </li>
        ))}
      </ul>
      {view.hidden > 0 && query.trim() === "" && (
        <V3Explain>{`Y ${view.hidden} grupos más, apagados. Búscalos por nombre para prender alguno.`}</V3Explain>
      )}
    </V3Card>
  );
}
