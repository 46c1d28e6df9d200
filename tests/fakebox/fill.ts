// Screens filled with many things at once, as a box that has kept years of data: agents, files in
// one folder (and the same files as favourites), memories, notifications, smart-home devices, events on one day, messages in one
// conversation and the steps of one agent's graph. The benchmarks and the long-list tests use it;
// by hand, FAKEBOX_FILL=agents:1000,files:10000 or POST /__fake/fill {"screen", "n"}.
import { seedAgent, agentsControls } from "./routes/agents";
import { classicAgentsControls, seedFlatAgent } from "./routes/agentsClassic";
import { seedConversation } from "./routes/chat";
import { cloudControls } from "./routes/files";
import { memoryControls } from "./routes/memory";
import { planner, seedEvent } from "./routes/organiser";
import { light, smartHomeControls } from "./routes/smartHome";
import type { FakeBox } from "./server";

export const FILL_SCREENS = [
  "agents",
  "files",
  "favorites",
  "memories",
  "notifications",
  "devices",
  "events",
  "messages",
  "steps",
] as const;
export type FillScreen = (typeof FILL_SCREENS)[number];

export interface FillOptions {
  profileId?: string;
  /** Every name padded to this many characters (the longest a file name can be is 255). */
  nameLength?: number;
  /** The day the events fall on, `YYYY-MM-DD`; today by the box's clock by default. */
  day?: string;
}

/** What was filled, for a test to find it: the folder, the conversation, the agent, the day. */
export interface Filled {
  screen: FillScreen;
  n: number;
  /** The name of the first item and of the last, as the screen shows them. */
  first: string;
  last: string;
  /** The files' folder, the conversation's or the graph agent's id, or the events' day. */
  where?: string;
}

/** "Agente 00042", padded to `length` with a readable tail when asked. */
export function filledName(prefix: string, i: number, n: number, length?: number, ext = "") {
  const base = `${prefix} ${String(i).padStart(String(n).length, "0")}`;
  if (!length || base.length + ext.length >= length) return base + ext;
  return base + " " + "x".repeat(length - base.length - ext.length - 1) + ext;
}

const pad = (n: number) => String(n).padStart(2, "0");

/** Puts n things of one kind where their screen reads them, numbered from 1 in the screen's order. */
export function fillScreen(
  box: FakeBox,
  screen: FillScreen,
  n: number,
  options: FillOptions = {},
): Filled {
  const profileId = options.profileId ?? "p-ana";
  const name = (prefix: string, i: number, ext = "") =>
    filledName(prefix, i, n, options.nameLength, ext);
  const now = box.clock.now();
  // Newest first, one minute apart, so the lists that sort by date keep the numbers' order.
  const at = (i: number) => new Date(now - i * 60_000).toISOString();
  const ends = (prefix: string, ext = "") => ({
    first: name(prefix, 1, ext),
    last: name(prefix, n, ext),
  });
  switch (screen) {
    case "agents": {
      const agents = agentsControls(box);
      for (let i = 1; i <= n; i += 1)
        seedFlatAgent(box, agents, {
          id: `lleno-${i}`,
          name: name("Agente", i),
          description: `Agente de relleno número ${i}.`,
          trigger_type: "manual",
          created_at: at(i),
          updated_at: at(i),
        });
      classicAgentsControls(box).writeList();
      return { screen, n, ...ends("Agente") };
    }
    case "files":
    case "favorites": {
      const cloud = cloudControls(box);
      const misc = cloud.tree.cloud.node.children?.find((c) => c.name === "misc");
      if (!misc) throw new Error("the cloud root has no misc folder");
      misc.children = Array.from({ length: n }, (_, i) => ({
        name: name("archivo", i + 1, ".txt"),
        size: 1000 + i,
        modified: at(i + 1),
      }));
      if (screen === "favorites")
        cloud.favorites.set(
          profileId,
          misc.children.map((file, i) => ({
            original_path: `C:\\misc\\${file.name}`,
            name: file.name,
            is_dir: false,
            created_at: at(i + 1),
          })),
        );
      return { screen, n, ...ends("archivo", ".txt"), where: "C:\\misc" };
    }
    case "memories": {
      const knowledge = memoryControls(box).of(profileId);
      knowledge.memories = Array.from({ length: n }, (_, i) => ({
        id: `m-lleno-${i + 1}`,
        fact: name("Recuerdo", i + 1),
        category: "preferences",
        importance: "normal",
        source: "manual",
        created_at: at(i + 1),
        expires_at: null,
      }));
      return { screen, n, ...ends("Recuerdo") };
    }
    case "notifications": {
      // Kept by the box as the workspace's, where the notifications panel reads them, unread.
      planner(box).notifications.set(
        profileId,
        Array.from({ length: n }, (_, i) => ({
          id: `aviso-lleno-${i + 1}`,
          type: "task_assigned",
          content: name("Aviso", i + 1),
          sender_name: "Velmora",
          created_at: at(i + 1),
          read_at: null,
        })),
      );
      return { screen, n, ...ends("Aviso") };
    }
    case "devices": {
      smartHomeControls(box).devices = Array.from({ length: n }, (_, i) =>
        light(`lleno-${i + 1}`, name("Foco", i + 1), `Cuarto ${(i % 20) + 1}`),
      );
      return { screen, n, ...ends("Foco") };
    }
    case "events": {
      const today = new Date(now);
      const day =
        options.day ??
        `${today.getFullYear()}-${pad(today.getMonth() + 1)}-${pad(today.getDate())}`;
      for (let i = 1; i <= n; i += 1) {
        const minute = Math.floor(((i - 1) * 24 * 60) / Math.max(n, 1));
        seedEvent(box, profileId, {
          type: "task",
          title: name("Evento", i),
          time: `${pad(Math.floor(minute / 60))}:${pad(minute % 60)}`,
          date: day,
        });
      }
      return { screen, n, ...ends("Evento"), where: day };
    }
    case "messages": {
      const conversation = seedConversation(box, n, {
        profileId,
        title: `Conversación de ${n}`,
        content: (i) => name("Mensaje", i),
      });
      return { screen, n, ...ends("Mensaje"), where: conversation.id };
    }
    case "steps": {
      const graph = Array.from({ length: n }, (_, i) => ({
        id: `paso_${i + 1}`,
        node: "llm.chat",
        in: { task: i === 0 ? "$inputs.input_text" : `$paso_${i}.text` },
        config: { system_prompt: `Paso ${i + 1}` },
      }));
      const agent = seedAgent(box, {
        id: `grafo-${n}`,
        name: `Grafo de ${n} pasos`,
        spec: {
          apiVersion: "velmora/v1",
          kind: "Agent",
          metadata: { name: `grafo-${n}` },
          trigger: { type: "manual" },
          graph,
        },
      });
      return { screen, n, first: "paso_1", last: `paso_${n}`, where: agent.id };
    }
    default:
      return unknownScreen(screen);
  }
}

function unknownScreen(screen: never): never {
  throw new Error(`no screen to fill called ${String(screen)}`);
}

/** Reads "agents:1000,files:10000" (FAKEBOX_FILL) into the fills to make; unknown names throw. */
export function parseFills(text: string): { screen: FillScreen; n: number }[] {
  return text
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "")
    .map((part) => {
      const [screen, count] = part.split(":");
      const n = Number(count);
      if (!(FILL_SCREENS as readonly string[]).includes(screen) || !Number.isInteger(n) || n < 0)
        throw new Error(`FAKEBOX_FILL: "${part}" is not screen:count (${FILL_SCREENS.join(", ")})`);
      return { screen: screen as FillScreen, n };
    });
}

/** POST /__fake/fill {"screen": "agents", "n": 1000}: fills by hand, answers what it filled. */
export function installFillRoute(box: FakeBox): void {
  box.routeOutsideApi("POST", "__fake/fill", (ctx) => {
    const body = (ctx.body ?? {}) as { screen?: unknown; n?: unknown };
    try {
      const [fill] = parseFills(`${String(body.screen)}:${String(body.n)}`);
      return { body: fillScreen(box, fill.screen, fill.n) };
    } catch (error) {
      return { status: 422, body: { detail: (error as Error).message } };
    }
  });
}
