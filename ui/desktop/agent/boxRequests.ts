// What the agent tells the box: the acknowledgement of each command and the screen to analyse.
// Both go with the signed-in session while there is one, else with the kiosk session, and only
// ever to the box's own address.
import { apiFetch, boxExchange, getAccessToken, type BoxReply } from "../../shell/client";
import { kioskFetch } from "../../shell/kiosk";

export const ACTION_ACK_PATH = "desktop/action-ack";
export const VISION_PATH = "desktop/vision";

export type AgentFetch = (path: string, body: unknown) => Promise<BoxReply>;

/** POSTs a JSON body to a path under the API root; taken is any success, whatever it says. */
export const agentFetch: AgentFetch = (path, body) =>
  boxExchange(path, {
    body,
    request: getAccessToken() ? apiFetch : kioskFetch,
    answer: "text",
  });

export interface ActionAck {
  command_id: string;
  device_id: string;
  accepted: boolean;
  executed: boolean;
  reason: string;
}

/** Sends one acknowledgement; one that cannot be sent is dropped, never retried. */
export async function sendActionAck(ack: ActionAck, send: AgentFetch = agentFetch): Promise<void> {
  // One not taken leaves the box to its own time-out for this command.
  await send(ACTION_ACK_PATH, ack);
}

export const VISION_FAILED_TEXT = "el análisis de la pantalla falló";

/** Hands the captured screen to the box; throws the failure text unless the box took it. */
export async function requestVision(
  request: { command_id: string; image: string; question: string },
  send: AgentFetch = agentFetch,
): Promise<void> {
  // Not taken is not analysed: the box gets the failure in the acknowledgement instead.
  if (!(await send(VISION_PATH, request)).ok) throw new Error(VISION_FAILED_TEXT);
}
