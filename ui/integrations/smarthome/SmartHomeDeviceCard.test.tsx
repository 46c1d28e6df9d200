import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SmartHomeDeviceCard } from "./SmartHomeDeviceCard";
import { readDevice, type Device } from "./zigbee";

afterEach(cleanup);

const bulb = (extra: Record<string, unknown> = {}) =>
  readDevice({
    device_id: "b1",
    name: "Foco",
    room: "Sala",
    type: "light",
    state: "on",
    brightness: 40,
    color: "rojo",
    ...extra,
  }) as Device;

function mount(device: Device) {
  const calls = { onControl: vi.fn(), onAssign: vi.fn(), onDelete: vi.fn() };
  const view = render(<SmartHomeDeviceCard device={device} {...calls} />);
  const rerender = (next: Device) =>
    view.rerender(<SmartHomeDeviceCard device={next} {...calls} />);
  return { ...calls, rerender };
}

describe("the device card", () => {
  it("toggles from the top row and the switch, not from the name or the room chip", () => {
    const { onControl } = mount(bulb());
    fireEvent.click(screen.getByRole("switch", { name: "Apagar" }));
    fireEvent.click(screen.getByText("💡"));
    expect(onControl.mock.calls).toEqual([
      ["b1", "toggle"],
      ["b1", "toggle"],
    ]);
    fireEvent.click(screen.getByTitle("Click para cambiar habitación"));
    fireEvent.keyDown(screen.getByLabelText("Habitación"), { key: "Escape" });
    fireEvent.click(screen.getByTitle("Click para renombrar"));
    expect(onControl).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["a new trimmed name with Enter", "  Lámpara ", "Enter", [["b1", "Lámpara", "Sala"]]],
    ["the same name", "Foco", "Enter", []],
    ["blanks", "   ", "Enter", []],
    ["Escape", "Otra cosa", "Escape", []],
  ])("renames on %s", (_, text, key, saved) => {
    const { onAssign } = mount(bulb());
    fireEvent.click(screen.getByTitle("Click para renombrar"));
    const input = screen.getByLabelText("Nombre");
    fireEvent.change(input, { target: { value: text } });
    fireEvent.keyDown(input, { key });
    expect(onAssign.mock.calls).toEqual(saved);
    expect(screen.queryByLabelText("Nombre")).toBeNull();
  });

  it("saves a new room when the input is left, and follows the device while closed", () => {
    const { onAssign, rerender } = mount(bulb());
    rerender(bulb({ name: "Foco nuevo", room: "Cocina" }));
    fireEvent.click(screen.getByTitle("Click para cambiar habitación"));
    const input = screen.getByLabelText("Habitación") as HTMLInputElement;
    expect(input.value).toBe("Cocina");
    fireEvent.change(input, { target: { value: "Baño" } });
    fireEvent.blur(input);
    expect(onAssign.mock.calls).toEqual([["b1", "Foco nuevo", "Baño"]]);
  });

  it("sends brightness and colour with their delays, white for a colour without '#'", () => {
    const { onControl } = mount(bulb());
    fireEvent.change(screen.getByRole("slider"), { target: { value: "70" } });
    const color = screen.getByLabelText("Color") as HTMLInputElement;
    expect(color.value).toBe("#ffffff");
    fireEvent.input(color, { target: { value: "#00ff00" } });
    expect(onControl.mock.calls).toEqual([
      ["b1", "set_brightness", { brightness: 70 }, 200],
      ["b1", "set_color", { color: "#00ff00" }, 300],
    ]);
  });

  it("while off shows a dash, an inert slider and no colour", () => {
    mount(bulb({ state: "off" }));
    expect(screen.getByText("—")).toBeTruthy();
    expect((screen.getByRole("slider") as HTMLInputElement).disabled).toBe(true);
    expect(screen.queryByLabelText("Color")).toBeNull();
    expect(screen.getByRole("switch", { name: "Encender" })).toBeTruthy();
  });

  it("a virtual device cannot be renamed, moved or deleted", () => {
    mount(bulb({ is_virtual: true }));
    expect(screen.queryByTitle("Click para renombrar")).toBeNull();
    expect(screen.queryByText("Eliminar dispositivo")).toBeNull();
    expect(screen.queryByLabelText("Color")).toBeNull();
  });

  it("deletes only after the confirmation", () => {
    const { onDelete } = mount(bulb({ room: "Sin asignar" }));
    expect(screen.getByRole("article").className).toContain("unassigned");
    fireEvent.click(screen.getByText("Eliminar dispositivo"));
    const ask = screen.getByText("¿Eliminar este dispositivo?").parentElement as HTMLElement;
    fireEvent.click(within(ask).getByRole("button", { name: "Cancelar" }));
    expect(onDelete).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText("Eliminar dispositivo"));
    fireEvent.click(screen.getByRole("button", { name: "Eliminar" }));
    expect(onDelete).toHaveBeenCalledWith("b1");
  });
});
