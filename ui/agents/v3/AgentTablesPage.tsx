// "Tablas": the tables agents fill, who fills or reads each, its rows newest first eight at a
// time, its exports and its deletion.
import { useState } from "react";
import { useBoxQuery } from "../../shell/kit";
import { V3Button, V3Card, V3Loading } from "../../shell/v3kit";
import type { AgentsKit } from "./AgentsPage";
import { tableUsers, type TableUser } from "./tables";
import { countText, tablePage } from "./texts";
import { detalleOr, type AgentTable, type TableRows, type V3Agent } from "./v3AgentsApi";

const rowsText = (n: number) => countText(n, "fila");

function usersLine(users: readonly TableUser[]): string {
  const first = users[0];
  return first ? ` · la ${first.fills ? "llena" : "usa"} ${first.name}` : "";
}

const NO_TABLES: AgentTable[] = [];

export interface AgentTablesPageProps {
  kit: AgentsKit;
  agents: readonly V3Agent[];
}

export function AgentTablesPage({ kit, agents }: AgentTablesPageProps) {
  const { api, avisa, confirma } = kit;
  const [picked, setSelected] = useState<string | null>(null);
  const [page, setPage] = useState(0);

  const listing = useBoxQuery({ key: ["agents", "tables"], source: api, read: () => api.tables() });
  const tables = listing.isError ? NO_TABLES : (listing.data ?? null);
  const load = () => void listing.refetch();
  // The chosen table stays chosen while it exists.
  const selected =
    picked && tables?.some((t) => t.name === picked) ? picked : (tables?.[0]?.name ?? null);

  const table = tables?.find((t) => t.name === selected) ?? null;
  const total = table?.row_count ?? 0;
  const paging = tablePage(total, page);
  const read = useBoxQuery<TableRows>({
    key: ["agents", "tables", table?.name ?? null, "rows", paging.limit, paging.offset],
    source: api,
    enabled: table !== null && total > 0,
    keepPrevious: true,
    read: async () => {
      const answer = await api.rows(table?.name ?? "", paging.limit, paging.offset);
      return { ...answer, rows: [...answer.rows].reverse() };
    },
  });
  const kept = read.data ?? null;
  const rows: TableRows | null = !table
    ? null
    : total === 0 || read.isError
      ? { columns: table.columns, rows: [], total }
      : kept;

  if (tables === null) return <V3Loading />;
  if (tables.length === 0)
    return (
      <p className="ag3-note">
        Todavía no hay tablas. Aparecen cuando un agente anota algo, como tus gastos o tus clientes.
      </p>
    );

  const exportAs = (format: "csv" | "xlsx") => {
    if (!table) return;
    api.exportTable(table.name, format).then(
      () =>
        avisa(`Exporté «${table.name}» en ${format === "csv" ? "CSV" : "Excel"}`, { cls: "ok" }),
      () => avisa("No pude exportarla", { cls: "mal" }),
    );
  };
  const remove = () => {
    if (!table) return;
    const users = tableUsers(table.name, agents);
    const lines = users.map(
      (u) =>
        `«${u.name}» ${u.fills ? "la llena: la vuelve a crear, vacía, la próxima vez que corra." : "la lee: fallará hasta que exista otra vez."}`,
    );
    confirma({
      t: `¿Borrar «${table.name}»?`,
      d: [
        `Se borran sus ${rowsText(table.row_count)} y no se pueden recuperar.`,
        ...(lines.length > 0 ? lines : ["Ningún agente la usa."]),
      ].join("\n"),
      verbo: "Borrar la tabla",
      go: () =>
        api.removeTable(table.name).then(
          () => {
            avisa(`Borré «${table.name}»`, { cls: "ok" });
            setPage(0);
            load();
          },
          (error: unknown) => avisa(detalleOr(error, "No pude borrarla"), { cls: "mal" }),
        ),
    });
  };

  const columns = rows?.columns.length ? rows.columns : (table?.columns ?? []);
  return (
    <div className="ag3-tables">
      <ul className="ag3-table-list" aria-label="Tablas">
        {tables.map((t) => (
          <li key={t.name}>
            <button
              type="button"
              aria-pressed={t.name === selected}
              className={t.name === selected ? "ag3-run on" : "ag3-run"}
              onClick={() => {
                setSelected(t.name);
                setPage(0);
              }}
            >
              <span className="ag3-card-name">{t.name}</span>
              <span className="ag3-note">{`${rowsText(t.row_count)}${usersLine(tableUsers(t.name, agents))}`}</span>
            </button>
          </li>
        ))}
      </ul>
      {table && (
        <V3Card
          h={table.name}
          hint={
            <span className="ag3-row">
              <V3Button t="CSV" onClick={() => exportAs("csv")} />
              <V3Button t="Excel" onClick={() => exportAs("xlsx")} />
              <V3Button t="Borrar" tipo="danger" onClick={remove} />
            </span>
          }
        >
          <div className="ag3-table-wrap">
            <table className="ag3-table" aria-label={`Filas de ${table.name}`}>
              <thead>
                <tr>
                  {columns.map((c) => (
                    <th key={c}>{c.replace(/_/g, " ")}</th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {(rows?.rows ?? []).map((row, i) => (
                  <tr key={i}>
                    {columns.map((c) => (
                      <td key={c}>
                        {row[c] === undefined || row[c] === null
                          ? ""
                          : typeof row[c] === "object"
                            ? JSON.stringify(row[c])
                            : String(row[c])}
                      </td>
                    ))}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <div className="ag3-row">
            <V3Button
              t="Página anterior"
              disabled={!paging.hasPrevious}
              onClick={() => setPage((p) => p - 1)}
            />
            <span className="ag3-note">{paging.footer}</span>
            <V3Button
              t="Página siguiente"
              disabled={!paging.hasNext}
              onClick={() => setPage((p) => p + 1)}
            />
          </div>
        </V3Card>
      )}
    </div>
  );
}
