import { describe, expect, it } from "vitest";
import {
  canUndo,
  itemName,
  kindIcon,
  newItemToast,
  opLabel,
  secondsLeft,
  toastDone,
  undoAnswered,
  undoOffered,
} from "./itemToast";

describe("the item bar's words", () => {
  it.each([
    ["item_created", "Creado"],
    ["list_item_added", "Añadido"],
    ["item_completed", "Hecho"],
    ["item_reverted", "Restaurado"],
    ["item_updated", "Anotado"],
    ["", "Anotado"],
  ])("op %j reads %j", (op, label) => {
    expect(opLabel(op)).toBe(label);
  });

  it.each([
    ["note", "📝"],
    ["list", "📒"],
    ["task", "✅"],
    ["reminder", "⏰"],
    ["quote", "“"],
    ["poem", "📜"],
    ["link", "🔗"],
    ["list_item", "·"],
    ["recipe", "📝"],
    [undefined, "📝"],
  ])("kind %j shows %j", (kind, icon) => {
    expect(kindIcon(kind)).toBe(icon);
  });

  it.each([
    [{ title: "Compras", text: "pan" }, "Compras"],
    [{ title: " ", text: "pan" }, "pan"],
    [{}, "(sin título)"],
    [{ title: 5 }, "(sin título)"],
  ])("names %j as %j", (item, name) => {
    expect(itemName(item)).toBe(name);
  });

  it.each([
    [{ id: 7 }, true],
    [{ id: "a1" }, true],
    [{ id: "" }, false],
    [{ id: null }, false],
    [{}, false],
  ])("undo for %j: %s", (item, offered) => {
    expect(canUndo(item)).toBe(offered);
  });
});

describe("the undo countdown", () => {
  const start = newItemToast({ id: 7 }, 1_000);

  it("counts down from ten and takes the button away when it runs out", () => {
    expect(secondsLeft(start, 1_000)).toBe(10);
    expect(secondsLeft(start, 4_100)).toBe(7);
    expect(undoOffered(start, 10_999)).toBe(true);
    expect(undoOffered(start, 11_000)).toBe(false);
  });

  it("keeps a refused undo's button, and closes a confirmed one 1.5 s later", () => {
    const refused = undoAnswered(start, false, 8_000);
    expect(refused.phase).toBe("refused");
    expect(undoOffered(refused, 9_000)).toBe(true);
    expect(toastDone(refused, 20_000)).toBe(false);
    const undone = undoAnswered(start, true, 8_000);
    expect(undoOffered(undone, 8_100)).toBe(false);
    expect(toastDone(undone, 9_499)).toBe(false);
    expect(toastDone(undone, 9_500)).toBe(true);
  });

  it("offers nothing for an item without an id", () => {
    expect(undoOffered(newItemToast({ title: "x" }, 0), 0)).toBe(false);
  });
});
