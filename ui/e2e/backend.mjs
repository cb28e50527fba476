// Calls a command from inside the served page, the way the page itself does (with its launch token), so a
// test can put records in place before it looks at a screen.
export function callCommand(page, command, args = {}) {
  return page.evaluate(
    async ([cmd, body]) => {
      const token = document.querySelector('meta[name="plixa-token"]')?.content ?? "";
      const response = await fetch(`/ipc/${cmd}`, {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Plixa-Token": token },
        body: JSON.stringify(body),
      });
      const reply = await response.json();
      if ("error" in reply) throw new Error(reply.error);
      return reply.ok;
    },
    [command, args],
  );
}
