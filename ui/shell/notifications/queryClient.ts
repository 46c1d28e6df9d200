import { QueryClient } from "@tanstack/react-query";

/** The main window's query cache: one retry, no refetch on focus, fresh for 15 s. */
export const queryClient = new QueryClient({
  defaultOptions: {
    queries: { retry: 1, refetchOnWindowFocus: false, staleTime: 15_000 },
  },
});
