// Spoken phrases as stage commands: the phrase is folded to plain lower-case words without the
// fillers people put around a request, then matched whole against the command lists, a seek, a
// page number or a pick. Anything else is left for the assistant.
import type { StageKind } from "./view";

export type StageCommand =
  | { cmd: "pause" }
  | { cmd: "play" }
  | { cmd: "page"; delta: number }
  | { cmd: "goto"; page: number }
  | { cmd: "size"; big: boolean }
  | { cmd: "close" }
  | { cmd: "open-main" }
  | { cmd: "anchor" }
  | { cmd: "back" }
  | { cmd: "slideshow"; on: boolean }
  | { cmd: "mute"; on: boolean }
  | { cmd: "volume"; delta: number }
  | { cmd: "seek"; seconds: number }
  | { cmd: "pick"; index: number };

/** Lower case, accents off every letter but ñ. */
function fold(text: string): string {
  let out = "";
  for (const char of text.normalize("NFC").toLowerCase()) {
    out += char === "ñ" ? char : char.normalize("NFD").replace(/[\u0300-\u036f]/g, "");
  }
  return out;
}

const PUNCTUATION = /[¿?¡!.,;:"'«»()]/g;

const LEADING_FILLERS = [
  "oye",
  "oiga",
  "este",
  "eh",
  "ey",
  "hey",
  "porfa",
  "por favor",
  "a ver",
  "velmora",
  "asistente",
];
const TRAILING_FILLERS = ["porfa", "por favor", "porfavor", "ya", "velmora", "asistente"];
// "ábrelo en velmora" names the place, not the assistant: the last word stays after these.
const KEEPS_TRAILING = new Set(["en", "a"]);

function stripFillers(phrase: string, leading: string[], trailing: string[]): string {
  let current = phrase;
  for (;;) {
    let next = current;
    if (leading.includes(next)) next = "";
    for (const filler of leading) {
      if (next.startsWith(`${filler} `)) next = next.slice(filler.length + 1).trim();
    }
    for (const filler of trailing) {
      if (!next.endsWith(` ${filler}`)) continue;
      const rest = next.slice(0, -(filler.length + 1)).trim();
      const before = rest.slice(rest.lastIndexOf(" ") + 1);
      if (!KEEPS_TRAILING.has(before)) next = rest;
    }
    if (next === current) return current;
    current = next;
  }
}

/** The phrase as the lists compare it: folded, without punctuation and without fillers. */
export function normalizeUtterance(phrase: string, assistantName = ""): string {
  const plain = fold(phrase).replace(PUNCTUATION, " ").replace(/\s+/g, " ").trim();
  const name = fold(assistantName).replace(/\s+/g, " ").trim();
  const own = name ? [name] : [];
  return stripFillers(plain, [...LEADING_FILLERS, ...own], [...TRAILING_FILLERS, ...own]);
}

const whole = (...alternatives: string[]) => new RegExp(`^(?:${alternatives.join("|")})$`);
const any = (...words: string[]) => `(?:${words.join("|")})`;

/** The fixed phrases of each command; the first whole match wins. */
export const STAGE_COMMAND_PATTERNS: readonly { pattern: RegExp; command: StageCommand }[] = [
  {
    pattern: whole(
      "pausa",
      "pausalo",
      "pausala",
      "pon pausa",
      "ponle pausa",
      "deten",
      "detenlo",
      "detenla",
      "para",
      "paralo",
      "parala",
      "alto",
      "pausa el video",
      "pausa el audio",
    ),
    command: { cmd: "pause" },
  },
  {
    pattern: whole(
      "reproduce",
      "reproducelo",
      "reproducela",
      "dale play",
      "ponle play",
      "play",
      "sigue",
      "continua",
      "reanuda",
      "reanudalo",
      "dale",
      "siguele",
    ),
    command: { cmd: "play" },
  },
  {
    pattern: whole(
      "siguiente",
      "siguiente pagina",
      "pagina siguiente",
      "la sigue",
      "la que sigue",
      "pasa pagina",
      "pasa la pagina",
      "otra pagina",
      "la siguiente",
    ),
    command: { cmd: "page", delta: 1 },
  },
  {
    pattern: whole(
      "pagina anterior",
      "la pagina anterior",
      "anterior",
      "regresa pagina",
      "regresa una pagina",
      "la de antes",
      "pagina atras",
    ),
    command: { cmd: "page", delta: -1 },
  },
  {
    pattern: whole(
      `${any("hazlo", "ponlo", "hazla", "ponla")} (?:mas )?grande`,
      "agrandalo",
      "agrandala",
      "pantalla completa",
      "en grande",
      "mas grande",
      "maximizalo",
    ),
    command: { cmd: "size", big: true },
  },
  {
    pattern: whole(
      `${any("hazlo", "ponlo", "hazla", "ponla")} (?:mas )?${any("chico", "chica", "pequeño", "pequeña")}`,
      "achicalo",
      "achicala",
      "mas chico",
      "mas pequeño",
      "minimizalo",
      "en chico",
    ),
    command: { cmd: "size", big: false },
  },
  {
    pattern: whole(
      "cierralo",
      "cierrala",
      `cierra ${any(
        "eso",
        "esto",
        "la ventana",
        "el video",
        "el audio",
        "la foto",
        "la imagen",
        "el documento",
        "el pdf",
        "el archivo",
      )}`,
      "quitalo",
      "quitala",
      "ya no lo quiero ver",
      "ya cierralo",
      "ya esta",
    ),
    command: { cmd: "close" },
  },
  {
    pattern: whole(`${any("abrelo", "abrela", "mandalo", "mandala")} ${any("en", "a")} velmora`),
    command: { cmd: "open-main" },
  },
  {
    pattern: whole(
      `${any("vuelve", "regresa", "regresalo", "ponlo", "ponla", "pegalo")} ${any("a la", "en la", "arriba en la", "junto a la")} isla`,
      "ponlo arriba",
      "ponla arriba",
    ),
    command: { cmd: "anchor" },
  },
  {
    pattern: whole(
      "vuelve a la lista",
      "regresa a la lista",
      "vuelve a las opciones",
      "regresa a las opciones",
      "a la lista",
      "la lista",
      "las opciones",
      "otro no ese",
      "ese no",
    ),
    command: { cmd: "back" },
  },
  {
    pattern: whole(
      "pasalas solas",
      "pasa solas",
      "pasa solos",
      "pasalas solos",
      "ponlas solas",
      "en automatico",
      "modo presentacion",
      "presentacion",
      "haz presentacion",
      "haz una presentacion",
      "reproduce las fotos",
    ),
    command: { cmd: "slideshow", on: true },
  },
  {
    pattern: whole("siguiente foto", "la otra foto", "otra foto", "foto siguiente"),
    command: { cmd: "page", delta: 1 },
  },
  {
    pattern: whole("foto anterior", "la foto anterior", "la de antes foto"),
    command: { cmd: "page", delta: -1 },
  },
  {
    pattern: whole(
      "silencio",
      "silencialo",
      "silencia el video",
      "silencia el audio",
      "silencialo el video",
      "silencialo el audio",
      "quitale sonido",
      "quitale el sonido",
      "quitale volumen",
      "quitale el volumen",
      "mutealo",
    ),
    command: { cmd: "mute", on: true },
  },
  {
    pattern: whole(
      "ponle sonido",
      "quita silencio",
      "quita el silencio",
      "quitale silencio",
      "quitale el silencio",
      "con sonido",
      "desmutealo",
    ),
    command: { cmd: "mute", on: false },
  },
  {
    pattern: whole(
      "subele",
      "sube volumen",
      "sube el volumen",
      "subele volumen",
      "subele el volumen",
      "mas fuerte",
      "mas volumen",
    ),
    command: { cmd: "volume", delta: 0.2 },
  },
  {
    pattern: whole(
      "bajale",
      "baja volumen",
      "baja el volumen",
      "bajale volumen",
      "bajale el volumen",
      "mas bajo",
      "mas quedito",
      "menos volumen",
    ),
    command: { cmd: "volume", delta: -0.2 },
  },
];

const UNITS: Record<string, number> = {
  un: 1,
  uno: 1,
  una: 1,
  dos: 2,
  tres: 3,
  cuatro: 4,
  cinco: 5,
  seis: 6,
  siete: 7,
  ocho: 8,
  nueve: 9,
};

const NUMBER_WORDS: Record<string, number> = {
  ...UNITS,
  diez: 10,
  once: 11,
  doce: 12,
  trece: 13,
  catorce: 14,
  quince: 15,
  dieciseis: 16,
  diecisiete: 17,
  dieciocho: 18,
  diecinueve: 19,
  veinte: 20,
  treinta: 30,
  cuarenta: 40,
  cincuenta: 50,
  sesenta: 60,
  setenta: 70,
  ochenta: 80,
  noventa: 90,
  cien: 100,
  primera: 1,
  segunda: 2,
  tercera: 3,
  cuarta: 4,
  quinta: 5,
  sexta: 6,
  septima: 7,
  octava: 8,
  novena: 9,
  decima: 10,
  ultima: -1,
};

/** The tens that take "y <unidad>": "treinta y uno" to "noventa y nueve". */
const TENS: Record<string, number> = {
  treinta: 30,
  cuarenta: 40,
  cincuenta: 50,
  sesenta: 60,
  setenta: 70,
  ochenta: 80,
  noventa: 90,
};

/** A number said in words or digits ("última" is -1); null for anything else, "cero" included. */
export function parseSpanishNumber(words: string): number | null {
  const said = fold(words).replace(/\s+/g, " ").trim();
  if (/^\d+$/.test(said)) return Number.parseInt(said, 10);
  if (Object.hasOwn(NUMBER_WORDS, said)) return NUMBER_WORDS[said];
  const twenties = /^veinti(\S+)$/.exec(said);
  if (twenties && Object.hasOwn(UNITS, twenties[1])) return 20 + UNITS[twenties[1]];
  const compound = /^(\S+) y (\S+)$/.exec(said);
  if (compound && Object.hasOwn(TENS, compound[1]) && Object.hasOwn(UNITS, compound[2])) {
    return TENS[compound[1]] + UNITS[compound[2]];
  }
  return null;
}

const FORWARD = [
  "adelanta",
  "adelantalo",
  "adelantale",
  "avanza",
  "avanzale",
  "brinca",
  "brincate",
  "salta",
  "saltate",
];
const BACKWARD = [
  "atrasa",
  "atrasalo",
  "atrasale",
  "regresa",
  "regresalo",
  "regresale",
  "retrocede",
  "echalo para atras",
  "echale para atras",
];
const SEEK_STEP_S = 10;

function seekStep(rest: string): number | null {
  if (rest === "") return SEEK_STEP_S;
  if (rest === "medio minuto") return 30;
  const unit = /^(.+) (segundo|segundos|minuto|minutos)$/.exec(rest);
  const n = unit ? parseSpanishNumber(unit[1]) : null;
  if (!unit || n === null || n <= 0) return null;
  return unit[2].startsWith("minuto") ? n * 60 : n;
}

function parseSeek(phrase: string): StageCommand | null {
  for (const [words, sign] of [
    [FORWARD, 1],
    [BACKWARD, -1],
  ] as const) {
    for (const word of words) {
      if (phrase !== word && !phrase.startsWith(`${word} `)) continue;
      const step = seekStep(phrase.slice(word.length).trim());
      if (step !== null) return { cmd: "seek", seconds: sign * step };
    }
  }
  return null;
}

const PAGE_FORMS = [
  /^(?:(?:ve|vete|ir|llevame|pasa|brinca|salta) a )?(?:la )?(?:pagina|foto|imagen) (.+)$/,
  /^(?:ve|vete|llevame) a la (.+) (?:pagina|foto|imagen)$/,
];

function parsePageNumber(phrase: string): StageCommand | null {
  for (const form of PAGE_FORMS) {
    const match = form.exec(phrase);
    const page = match ? parseSpanishNumber(match[1]) : null;
    if (page !== null && page !== 0) return { cmd: "goto", page };
  }
  return null;
}

const ORDINALS: Record<string, number> = {
  primer: 1,
  primero: 1,
  primera: 1,
  segundo: 2,
  segunda: 2,
  tercer: 3,
  tercero: 3,
  tercera: 3,
  cuarto: 4,
  cuarta: 4,
  quinto: 5,
  quinta: 5,
  sexto: 6,
  sexta: 6,
  septimo: 7,
  septima: 7,
  octavo: 8,
  octava: 8,
  noveno: 9,
  novena: 9,
  decimo: 10,
  decima: 10,
  ultimo: -1,
  ultima: -1,
};
const PICK_NUMBERS: Record<string, number> = {
  uno: 1,
  una: 1,
  dos: 2,
  tres: 3,
  cuatro: 4,
  cinco: 5,
  seis: 6,
};
export const MAX_PICK = 30;

const VERB = `(?:${any("abre", "abreme", "pon", "ponme", "enseñame", "muestrame", "quiero", "dame", "elijo", "escojo")} )?`;
const ORDINAL_FORM = new RegExp(
  `^${VERB}(?:el|la) (\\S+)(?: ${any("archivo", "video", "foto", "imagen", "documento", "opcion", "uno", "una")})?$`,
);
const NUMBER_FORMS = [
  new RegExp(`^${VERB}(?:el|la) (?:numero |opcion )?(\\S+)$`),
  new RegExp(`^${VERB}(?:la )?opcion (\\S+)$`),
  /^(?:numero|opcion) (\S+)$/,
];

function pickNumber(word: string): number | null {
  const n = /^\d+$/.test(word)
    ? Number.parseInt(word, 10)
    : Object.hasOwn(PICK_NUMBERS, word)
      ? PICK_NUMBERS[word]
      : null;
  return n !== null && n >= 1 && n <= MAX_PICK ? n : null;
}

function parsePick(phrase: string): StageCommand | null {
  const ordinal = ORDINAL_FORM.exec(phrase);
  if (ordinal && Object.hasOwn(ORDINALS, ordinal[1])) {
    return { cmd: "pick", index: ORDINALS[ordinal[1]] };
  }
  for (const form of NUMBER_FORMS) {
    const match = form.exec(phrase);
    const index = match ? pickNumber(match[1]) : null;
    if (index !== null) return { cmd: "pick", index };
  }
  return null;
}

export const MAX_COMMAND_WORDS = 8;

/** The stage command a phrase says, or null: a longer phrase is a question, never a command. */
export function parseStageCommand(phrase: string, assistantName = ""): StageCommand | null {
  const said = normalizeUtterance(phrase, assistantName);
  if (!said || said.split(" ").length > MAX_COMMAND_WORDS) return null;
  const fixed = STAGE_COMMAND_PATTERNS.find(({ pattern }) => pattern.test(said));
  if (fixed) return { ...fixed.command };
  return parseSeek(said) ?? parsePageNumber(said) ?? parsePick(said);
}

/** Whether a command means something for what the stage shows. */
export function commandAppliesTo(
  command: StageCommand,
  kind: StageKind,
  hasBack: boolean,
): boolean {
  switch (command.cmd) {
    case "play":
    case "pause":
      return kind === "video" || kind === "audio" || kind === "series";
    case "seek":
    case "mute":
    case "volume":
      return kind === "video" || kind === "audio";
    case "page":
    case "goto":
      return kind === "pdf" || kind === "series";
    case "slideshow":
      return kind === "series";
    case "pick":
      return kind === "grid";
    case "back":
      return hasBack;
    case "size":
      return kind !== "audio";
    case "close":
    case "open-main":
    case "anchor":
      return true;
    default:
      return exhaustive(command);
  }
}

function exhaustive(value: never): never {
  throw new Error(`orden desconocida: ${JSON.stringify(value)}`);
}

const QUESTION_STARTS = [
  "que",
  "quien",
  "quienes",
  "cual",
  "cuales",
  "cuanto",
  "cuantos",
  "cuantas",
  "como",
  "donde",
  "cuando",
  "por que",
  "de que",
  "resume",
  "resumeme",
  "explica",
  "explicame",
  "traduce",
  "traduceme",
  "traducelo",
  "lee",
  "leeme",
  "leelo",
  "describe",
  "describeme",
  "describelo",
  "dime",
  "hay",
  "es",
  "son",
  "sale",
  "salen",
  "aparece",
];
const ABOUT_SHOWN = [
  "aqui",
  "aca",
  "esto",
  "esta pagina",
  "este documento",
  "esta foto",
  "esta imagen",
  "este video",
  "este momento",
  "este audio",
  "esta parte",
  "este parrafo",
  "en pantalla",
  "lo que veo",
  "lo que estoy viendo",
  "lo que se ve",
  "la foto",
  "la imagen",
  "el video",
  "el documento",
  "el pdf",
  "la pagina",
  "el contrato",
  "que se ve",
  "quien sale",
  "quienes salen",
];

/** Whether a phrase asks about the file on the stage ("¿qué dice esta página?"). */
export function isAboutShownFile(phrase: string, assistantName = ""): boolean {
  const said = normalizeUtterance(phrase, assistantName);
  const padded = ` ${said} `;
  return (
    QUESTION_STARTS.some((start) => said === start || said.startsWith(`${start} `)) &&
    ABOUT_SHOWN.some((words) => padded.includes(` ${words} `))
  );
}
