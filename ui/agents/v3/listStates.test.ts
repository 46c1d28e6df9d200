import { describe, expect, it } from "vitest";
import { readRun, type AgentRun } from "../runs/records";
import { baseStates, withRuns } from "./listStates";

const run = (status: string, trigger = "manual"): AgentRun =>
  readRun({ id: `${status}-${trigger}`, status, trigger });

const AGENTS = [
  { id: "activo", is_enabled: true, status: "idle" },
  { id: "apagado", is_enabled: false, status: "error" },
  { id: "roto", is_enabled: true, status: "error" },
  { id: "otro", is_enabled: true, status: "idle" },
];
const byId = new Map(AGENTS.map((a) => [a.id, a]));

describe("the list's states with the runs read so far", () => {
  it.each<
    [string, boolean, [string, AgentRun[]][], Record<string, string>, Record<string, number>]
  >([
    [
      "no runs read yet",
      false,
      [],
      { activo: "on", apagado: "off", roto: "err", otro: "on" },
      { on: 2, off: 1, paused: 0, err: 1 },
    ],
    [
      "a failed latest run turns an active agent to an error",
      false,
      [["activo", [run("error"), run("success")]]],
      { activo: "err", apagado: "off", roto: "err", otro: "on" },
      { on: 1, off: 1, paused: 0, err: 2 },
    ],
    [
      "a failed test run, an older failure, a switched-off agent and one already broken change nothing",
      false,
      [
        ["activo", [run("error", "test"), run("success")]],
        ["otro", [run("success"), run("error")]],
        ["apagado", [run("error")]],
        ["roto", [run("error")]],
      ],
      { activo: "on", apagado: "off", roto: "err", otro: "on" },
      { on: 2, off: 1, paused: 0, err: 1 },
    ],
    [
      "under the pause of all a failure does not show",
      true,
      [["activo", [run("error")]]],
      { activo: "paused", apagado: "off", roto: "paused", otro: "paused" },
      { on: 0, off: 1, paused: 3, err: 0 },
    ],
    [
      "runs of an agent no longer listed count for none",
      false,
      [["borrado", [run("error")]]],
      { activo: "on", apagado: "off", roto: "err", otro: "on" },
      { on: 2, off: 1, paused: 0, err: 1 },
    ],
  ])("%s", (_, paused, runs, states, counts) => {
    const list = withRuns(baseStates(AGENTS, paused), byId, paused, new Map(runs));
    expect(Object.fromEntries(AGENTS.map((a) => [a.id, list.stateOf(a.id)]))).toEqual(states);
    expect(list.counts).toEqual(counts);
  });
});
