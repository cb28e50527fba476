// The page's root: the component library's providers around the frame that shows the product name,
// the program's version and the current view. The navigation, header and screens grow inside it.
import { Code, Group, MantineProvider, Stack, Text, Title } from "@mantine/core";
import { ModalsProvider } from "@mantine/modals";
import { Notifications } from "@mantine/notifications";
import { useEffect, useState } from "react";
import { invoke } from "../lib/bridge";
import { useDiagnosticsStore } from "../stores/diagnosticsStore";
import { useErpStore } from "../stores/erpStore";

/** The program's version once the shell has answered; "—" until then or when it cannot be had. */
export function useAppVersion(): string {
  const [version, setVersion] = useState("—");
  useEffect(() => {
    let live = true;
    invoke<string>("plugin:app|version")
      .then((v) => live && typeof v === "string" && setVersion(v))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return version;
}

/** One line telling whether the back end answers: its application info, or its error text. */
function BackEndStatus() {
  const appInfo = useDiagnosticsStore((s) => s.appInfo);
  const error = useDiagnosticsStore((s) => s.error);
  useEffect(() => {
    void useDiagnosticsStore.getState().fetchAppInfo();
  }, []);
  let text = "Connecting…";
  if (error) text = error;
  else if (appInfo) text = `Back end ${String(appInfo.version ?? "")} · ${String(appInfo.data_dir ?? "")}`;
  return (
    <Text size="sm" c={error ? "red" : "dimmed"} data-testid="backend-status" data-state={error ? "error" : appInfo ? "ok" : "waiting"}>
      {text}
    </Text>
  );
}

export function Frame() {
  const version = useAppVersion();
  const currentView = useErpStore((s) => s.currentView);
  return (
    <Stack p="lg" gap="sm">
      <Group gap="sm" align="baseline">
        <Title order={1}>Quorvalinde</Title>
        <Text size="xs" c="dimmed" tt="uppercase" data-testid="app-version">
          Rev {version}
        </Text>
      </Group>
      <Text size="sm">
        View <Code data-testid="current-view">{currentView}</Code>
      </Text>
      <BackEndStatus />
    </Stack>
  );
}

export function Root() {
  return (
    <MantineProvider defaultColorScheme="light">
      <ModalsProvider>
        <Notifications />
        <Frame />
      </ModalsProvider>
    </MantineProvider>
  );
}
