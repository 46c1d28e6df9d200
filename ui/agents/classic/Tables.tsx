// The tab "Tablas": what the agents keep in their tables, each opened page by page, sorted by a
// header, exported or deleted. Every cell is shown as text.
import { ArrowLeft, Trash2 } from "lucide-react";
import { useState } from "react";
import { ConfirmDialog } from "../../shell/dialogs";
import { ReadFailure, useBoxQuery, useBusyAction } from "../../shell/kit";
import type { ClassicAgentsApi, TableFormat } from "./classicApi";
import type { AgentTable, TableRows } from "../records";
import { cellText, nextSort, orderBy, pagerText, ROWS_PAGE, type SortState } from "./rules";
import { refusalText } from "./Wizard";

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

export function Tables({ api }: { api: ClassicAgentsApi }) {
  const [open, setOpen] = useState<AgentTable | null>(null);
  const [deleting, setDeleting] = useState<AgentTable | null>(null);
  const listing = useBoxQuery({
    key: ["agents", "tables"],
    source: api,
    read: () =>
      api.tables().catch((error: unknown) => {
        throw new ReadFailure(refusalText(error, "No se pudieron cargar las tablas."));
      }),
  });
  const tables = listing.data ?? null;
  const removal = useBusyAction();
  const busy = removal.busy;
  const said = removal.failure ?? listing.error?.message ?? "";

  const remove = () => {
    if (!deleting) return;
    const { name } = deleting;
    void removal.run(async () => {
      try {
        await api.deleteTable(name);
      } catch (error) {
        return refusalText(error, "No se pudo eliminar la tabla.");
      } finally {
        setDeleting(null);
      }
      void listing.refetch();
      return null;
    });
  };

  if (open) return <RowsView table={open} api={api} onBack={() => setOpen(null)} />;
  return (
    <section aria-label="Tablas" className="space-y-3 text-sm">
      <p className="opacity-70">Lo que tus agentes van guardando. Exporta o borra desde aquí.</p>
      {said && (
        <p role="alert" className="text-vel-danger">
          {said}
        </p>
      )}
      {tables?.length === 0 && (
        <p className="opacity-70">Aún no hay tablas. Las crea un agente con «guardar en tabla».</p>
      )}
      <ul className="space-y-2">
        {(tables ?? []).map((table) => (
          <li
            key={table.name}
            aria-label={`Tabla ${table.name}`}
            className="flex flex-wrap items-center gap-3 rounded-xl border p-3"
          >
            <div className="min-w-0 flex-1">
              <p className="font-semibold">{table.name}</p>
              <p className="text-xs opacity-70">
                {plural(table.row_count, "fila")} · {plural(table.columns.length, "columna")}
              </p>
              <p className="truncate text-xs opacity-60">{table.columns.join(", ")}</p>
            </div>
            <button
              type="button"
              className="rounded-lg border px-2 py-1"
              onClick={() => setOpen(table)}
            >
              Ver filas
            </button>
            <button
              type="button"
              aria-label={`Eliminar ${table.name}`}
              className="rounded-lg border p-1 text-vel-danger"
              onClick={() => setDeleting(table)}
            >
              <Trash2 size={14} aria-hidden />
            </button>
          </li>
        ))}
      </ul>
      <ConfirmDialog
        isOpen={deleting !== null}
        onClose={() => setDeleting(null)}
        onConfirm={remove}
        title="Eliminar tabla"
        message={`¿Eliminar ${deleting?.name ?? ""} con todas sus filas? Esta acción no se puede deshacer.`}
        confirmLabel="Eliminar"
        variant="danger"
        loading={busy}
      />
    </section>
  );
}

function RowsView({
  table,
  api,
  onBack,
}: {
  table: AgentTable;
  api: ClassicAgentsApi;
  onBack(): void;
}) {
  const [offset, setOffset] = useState(0);
  const [sort, setSort] = useState<SortState>(null);
  const [saved, setSaved] = useState("");
  const order = orderBy(sort);
  const page = useBoxQuery<TableRows>({
    key: ["agents", "tables", table.name, "rows", offset, order],
    source: api,
    // The page shown stays while the next page or order is on its way.
    keepPrevious: true,
    read: () =>
      api.rows(table.name, offset, order).catch((error: unknown) => {
        throw new ReadFailure(refusalText(error, "No se pudieron cargar las filas."));
      }),
  });
  const data = page.data ?? null;
  const said = page.error?.message ?? "";

  const exportAs = (format: TableFormat) => {
    setSaved("");
    api.exportTable(table.name, format).then(
      (name) => setSaved(`Descargado ${name}`),
      (error: unknown) => setSaved(refusalText(error, "No se pudo exportar la tabla.")),
    );
  };

  const columns = data?.columns.length ? data.columns : table.columns;
  const rows = data?.rows ?? [];
  const total = data?.total ?? table.row_count;
  return (
    <section aria-label={`Filas de ${table.name}`} className="space-y-3 text-sm">
      <header className="flex flex-wrap items-center gap-2">
        <button
          type="button"
          className="flex items-center gap-1 rounded-lg border px-2 py-1"
          onClick={onBack}
        >
          <ArrowLeft size={14} aria-hidden /> Tablas
        </button>
        <span className="opacity-60">/</span>
        <h3 className="font-semibold">{table.name}</h3>
        <span className="text-xs opacity-70">{plural(total, "fila")}</span>
        <span className="flex-1" />
        <button
          type="button"
          className="rounded-lg border px-2 py-1"
          onClick={() => exportAs("csv")}
        >
          CSV
        </button>
        <button
          type="button"
          className="rounded-lg border px-2 py-1"
          onClick={() => exportAs("xlsx")}
        >
          XLSX
        </button>
      </header>
      {saved && <p role="status">{saved}</p>}
      {said && (
        <p role="alert" className="text-vel-danger">
          {said}
        </p>
      )}
      <div className="overflow-auto rounded-xl border">
        <table className="w-full text-xs">
          <thead>
            <tr>
              {columns.map((column) => (
                <th
                  key={column}
                  aria-sort={
                    sort?.column === column
                      ? sort.descending
                        ? "descending"
                        : "ascending"
                      : "none"
                  }
                  className="border-b p-2 text-left"
                >
                  <button
                    type="button"
                    onClick={() => {
                      setSort(nextSort(sort, column));
                      setOffset(0);
                    }}
                  >
                    {column}
                    {sort?.column === column && (sort.descending ? " ↓" : " ↑")}
                  </button>
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((row, i) => (
              <tr key={offset + i} className="border-b last:border-0">
                {columns.map((column) => {
                  const value = cellText(row[column]);
                  return (
                    <td key={column} title={value} className="max-w-64 truncate p-2">
                      {value}
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
        {data && rows.length === 0 && <p className="p-3 opacity-70">Sin filas</p>}
      </div>
      <footer className="flex items-center gap-2">
        <span aria-label="Página">{pagerText(offset, rows.length, total)}</span>
        <button
          type="button"
          className="rounded-lg border px-2 py-1 disabled:opacity-40"
          disabled={offset === 0}
          onClick={() => setOffset(Math.max(0, offset - ROWS_PAGE))}
        >
          Anterior
        </button>
        <button
          type="button"
          className="rounded-lg border px-2 py-1 disabled:opacity-40"
          disabled={offset + ROWS_PAGE >= total}
          onClick={() => setOffset(offset + ROWS_PAGE)}
        >
          Siguiente
        </button>
      </footer>
    </section>
  );
}
