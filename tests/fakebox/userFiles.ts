// The user's cloud as the studio and the file cards see it: a few files with their text or bytes
// and the versions the box keeps of each, newest first.

export interface StoredVersion {
  version: number;
  change_summary: string;
  created_at: string;
  size: number;
  content: string;
}

export interface StoredUserFile {
  name: string;
  /** Text files keep `content`; other files keep their bytes. */
  content: string;
  bytes?: Uint8Array;
  versions: StoredVersion[];
}

const byteLength = (text: string) => Buffer.byteLength(text, "utf8");

export function storedText(name: string, content: string): StoredUserFile {
  return { name, content, versions: [] };
}

export function storedBytes(name: string, bytes: Uint8Array): StoredUserFile {
  return { name, content: "", bytes, versions: [] };
}

/** Records the file's text as its newest version, as the box does on every save. */
export function addVersion(
  file: StoredUserFile,
  changeSummary: string,
  createdAt: string,
): StoredVersion {
  const version: StoredVersion = {
    version: (file.versions[0]?.version ?? 0) + 1,
    change_summary: changeSummary,
    created_at: createdAt,
    size: byteLength(file.content),
    content: file.content,
  };
  file.versions.unshift(version);
  return version;
}

/** The bytes the download gives: the stored bytes, or the text in UTF-8. */
export function fileBytes(file: StoredUserFile): Uint8Array {
  return file.bytes ?? new TextEncoder().encode(file.content);
}

// One pixel of PNG, enough for an image preview to load.
const PIXEL_PNG = Uint8Array.from(
  Buffer.from(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
    "base64",
  ),
);

const DEMO_PLAN = `# Plan de la semana

- Revisar el **presupuesto** con Luis
- Llamar al fontanero
- Preparar la reunión del jueves

| Día | Tarea |
| --- | --- |
| Lunes | Compras |
| Jueves | Reunión |
`;

export function demoUserFiles(now: () => number): Map<string, StoredUserFile> {
  const at = (minutesAgo: number) => new Date(now() - minutesAgo * 60_000).toISOString();
  const plan = storedText("plan-semana.md", DEMO_PLAN);
  plan.content = "# Plan de la semana\n\n- Revisar el presupuesto\n";
  addVersion(plan, "Creado por el asistente", at(120));
  plan.content = DEMO_PLAN;
  addVersion(plan, "Añadí la tabla de la semana", at(30));
  const files: [string, StoredUserFile][] = [
    ["documentos/plan-semana.md", plan],
    ["documentos/notas.txt", storedText("notas.txt", "Comprar pan.\nLlamar a mamá.\n")],
    [
      "documentos/gastos.csv",
      storedText(
        "gastos.csv",
        'fecha,concepto,importe\n2026-12-01,"Luz",42.10\n2026-12-03,Agua,18\n',
      ),
    ],
    ["documentos/ajustes.json", storedText("ajustes.json", '{"tema":"claro","voz":true}')],
    ["documentos/foto.png", storedBytes("foto.png", PIXEL_PNG)],
    ["documentos/carta.docx", storedBytes("carta.docx", new Uint8Array([80, 75, 3, 4]))],
  ];
  return new Map(files);
}
