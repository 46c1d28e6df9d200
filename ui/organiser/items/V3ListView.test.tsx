import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { UserItem } from "./items";
import { V3ListView } from "./V3ListView";

const element = (title: string, done: boolean, sortIndex: number): UserItem => ({
  id: title,
  kind: "list_item",
  title,
  body: "",
  due_at: null,
  completed_at: done ? "2026-03-02T10:00:00Z" : null,
  tags: [],
  children: [],
  children_count: 0,
  sort_index: sortIndex,
  metadata: {},
  created_at: null,
  updated_at: null,
});

const list = (children: UserItem[]): UserItem => ({
  ...element("Súper", false, 0),
  kind: "list",
  children,
  children_count: children.length,
});

const nothing = () => undefined;
const noDelete = () => ({ deleting: null, onAskDelete: nothing, onAnswerDelete: nothing });

describe("the v3 list view's drag hint", () => {
  afterEach(cleanup);

  it.each<[string, boolean, UserItem[]]>([
    ["an empty list", false, []],
    ["a single element", false, [element("pan", false, 0)]],
    [
      "one pending and one done element",
      true,
      [element("pan", false, 0), element("leche", true, 1)],
    ],
    ["two done elements", true, [element("pan", true, 0), element("leche", true, 1)]],
    ["two pending elements", true, [element("pan", false, 0), element("leche", false, 1)]],
  ])("with %s, the hint shows: %s", (_name, shown, children) => {
    render(
      <V3ListView
        list={list(children)}
        onBack={nothing}
        onRename={nothing}
        onToggle={nothing}
        onReorder={nothing}
        deleteActions={noDelete}
      />,
    );
    expect(screen.queryByText("Arrastra para reordenar") !== null).toBe(shown);
  });
});
