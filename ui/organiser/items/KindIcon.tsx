import {
  AlarmClock,
  CheckSquare,
  Feather,
  Link,
  ListChecks,
  Quote,
  StickyNote,
  type LucideProps,
} from "lucide-react";

export function KindIcon({ kind, ...props }: { kind: string } & LucideProps) {
  switch (kind) {
    case "list":
    case "list_item":
      return <ListChecks {...props} />;
    case "task":
      return <CheckSquare {...props} />;
    case "reminder":
      return <AlarmClock {...props} />;
    case "quote":
      return <Quote {...props} />;
    case "poem":
      return <Feather {...props} />;
    case "link":
      return <Link {...props} />;
    default:
      return <StickyNote {...props} />;
  }
}
