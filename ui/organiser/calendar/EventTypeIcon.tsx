import { CheckSquare, Pill, Repeat, Stethoscope, type LucideProps } from "lucide-react";

/** The icon of an event's type; an unknown type is drawn as a task. */
export function EventTypeIcon({ type, ...props }: { type: string } & LucideProps) {
  switch (type) {
    case "appointment":
      return <Stethoscope {...props} />;
    case "routine":
      return <Repeat {...props} />;
    case "medication":
      return <Pill {...props} />;
    default:
      return <CheckSquare {...props} />;
  }
}
