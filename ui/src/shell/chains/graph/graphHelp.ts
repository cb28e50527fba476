// What the graph editor teaches: the two tracks of the guided tour, the guide behind "? REFERENCE" and the
// explainer of each node type with a three-node example.
import type { NodeType } from "../../../chains/types";

export interface TourStep {
  title: string;
  text: string;
  /** The `data-tour` name of the element to outline. */
  highlight?: string;
  instruction?: string;
}

export interface TourTrack {
  id: "basics" | "advanced";
  name: string;
  blurb: string;
  /** Starting the track empties the canvas. */
  clears: boolean;
  steps: TourStep[];
}

export const TOUR_TRACKS: readonly TourTrack[] = [
  {
    id: "basics",
    name: "Basics",
    blurb: "Learn to drag nodes, connect them, and run your first chain.",
    clears: true,
    steps: [
      { title: "Welcome to Corvanti Link", text: "A chain is a workflow of nodes: each node opens a screen, checks a value or performs a business action, and passes its result on to the next." },
      { title: "The Canvas", text: "Nodes live on this canvas. Drag empty space to pan, scroll to zoom, and press RST to return to the start.", highlight: "canvas" },
      { title: "The Palette", text: "Every node type is listed here. The ? beside a type explains what it does.", highlight: "palette" },
      { title: "Live Preview", text: "The screen of the node you select or run appears beside the editor, so you see where the chain is working.", highlight: "canvas" },
      { title: "Drag Your First Node", text: "Press on Navigate in the palette and release it on the canvas.", highlight: "palette", instruction: "Drag a Navigate node onto the canvas." },
      { title: "Add an Action Node", text: "An Action node performs one business operation, such as creating a customer or receiving a purchase order.", highlight: "palette", instruction: "Click Action in the palette to place it beside the Navigate node." },
      { title: "Auto-Link", text: "With AUTO-LINK ON, each new node is connected to the one you placed before it. Turn it off to place nodes on their own.", highlight: "autolink" },
      { title: "Try It Yourself", text: "Drag from a filled output dot on the right of a node to a hollow input dot on the left of another to connect them. Click a connection to delete it.", highlight: "canvas", instruction: "Connect two nodes by their ports." },
      { title: "Configure the Navigate Node", text: "Double-click the Navigate node to open the inspector and choose the screen it opens.", highlight: "canvas", instruction: "Open the inspector of the Navigate node." },
      { title: "Configure the Action", text: "In the Action node's inspector, choose a command and fill in its fields.", highlight: "canvas", instruction: "Choose a command for the Action node." },
      { title: "Parameters Auto-Filled!", text: "A field may use what the node before made: choose \"From the node before\" as the customer, and the order is made for the customer the previous node created." },
      { title: "Run Your Chain", text: "Press PLAY. The camera follows each node; statuses show success, failure or skipped, and the inspector shows each node's log.", highlight: "execute", instruction: "Press PLAY." },
      { title: "You Built a Workflow!", text: "Give the chain a name and press Save: it joins your saved chains and can be played from the chain bar." },
    ],
  },
  {
    id: "advanced",
    name: "Advanced",
    blurb: "Build a complete PO approval workflow with branching, approvals, notifications, and batch operations.",
    clears: false,
    steps: [
      { title: "The Scenario", text: "A purchase order arrives. Large orders need a manager's approval; small ones are approved automatically and the buyer is told." },
      { title: "Step 1: Navigate to Purchase Orders", text: "Start with a Navigate node whose screen is Purchasing.", highlight: "palette", instruction: "Place a Navigate node and choose the Purchasing screen." },
      { title: "Step 2: Add a Condition", text: "A Condition node compares a field of the incoming data, such as total greater than 5000, and continues on its Yes or its No port.", highlight: "palette", instruction: "Place a Condition node after the Navigate node." },
      { title: "Step 3: Approval Gate (Yes Path)", text: "Join an Approval node to the Yes port. The operator answers its question; a rejection stops that branch.", highlight: "canvas" },
      { title: "Step 4: Auto-Notify (No Path)", text: "Join a Notify node to the No port to tell the buyer the order was approved automatically. Notify nodes can be placed and configured; they do not send anything yet.", highlight: "canvas" },
      { title: "Step 5: Send PO After Approval", text: "After the approved port, an Action node with Send PO sends the purchase order.", highlight: "canvas" },
      { title: "Step 6: Archive for Compliance", text: "An Archive node writes a backup of the database, labelled for the record.", highlight: "palette" },
      { title: "Step 7: Timed Follow-Up", text: "A Delay node waits for a set time before the follow-up reminder.", highlight: "palette" },
      { title: "Review Your Chain", text: "Press LOAD DEMO to see the whole workflow built, or PLAY to run what you drew.", highlight: "execute" },
      { title: "Bonus: Batch Operations with Loop", text: "A Loop node names the records to go through on its Each port and continues on Done. Loops can be placed and configured; they do not repeat anything yet." },
      { title: "You're an Automation Engineer", text: "Save the chain with a name and a category to keep it." },
    ],
  },
];

export interface GuideRow {
  key: string;
  effect: string;
}
export interface GuideSection {
  title: string;
  rows: GuideRow[];
}

/** One line per node type: what it does when the chain runs. */
export const NODE_DESCRIPTIONS: Readonly<Record<NodeType, string>> = {
  navigate: "Opens a screen, with a record when one is set, and passes its input on.",
  action: "Performs one business operation through the back end, exactly once per run.",
  import: "Imports the attached CSV file as customers, vendors or parts.",
  export: "Saves a CSV export of customers, vendors, parts, sales orders or invoices.",
  field: "Opens a screen and focuses one of its fields.",
  split2: "Passes its input to two paths, A and B.",
  split3: "Passes its input to three paths, A, B and C.",
  condition: "Compares a field of its input and continues on Yes or No.",
  merge: "Joins two paths; runs when either arrives and passes the merged data on.",
  stop: "Ends its path: nothing after it runs.",
  archive: "Writes a backup of the database.",
  delay: "Waits for a number of seconds, minutes, hours or days.",
  notify: "Holds a message and its recipients; sending is not built yet, so the node fails when run.",
  approval: "Asks the operator to approve; a rejection stops its branch.",
  loop: "Names records to go through; repeating is not built yet, so the node fails when run.",
  scan: "Holds what a scanned code is looked up by; scanning is not built yet, so the node fails when run.",
  wait: "Waits until the operator presses its key.",
};

export const GUIDE_SECTIONS: readonly GuideSection[] = [
  {
    title: "Canvas Controls",
    rows: [
      { key: "Mouse wheel", effect: "Zoom in or out (20% to 300%)" },
      { key: "- / + buttons", effect: "Zoom out or in by 15%" },
      { key: "RST", effect: "Zoom 100% and back to the start" },
      { key: "Drag empty canvas", effect: "Pan" },
      { key: "Middle or right drag", effect: "Pan from anywhere" },
      { key: "Click empty canvas", effect: "Clear the selection" },
      { key: "Esc", effect: "Clear the selection and a connection being drawn" },
    ],
  },
  {
    title: "Node Interactions",
    rows: [
      { key: "Click a palette item", effect: "Place the node beside the last one" },
      { key: "Drag a palette item", effect: "Place the node where you release it" },
      { key: "Click a node", effect: "Select it and preview its screen" },
      { key: "Shift + click", effect: "Add the node to the selection" },
      { key: "Drag a node", effect: "Move every selected node (snaps to 20)" },
      { key: "Double-click", effect: "Open the inspector" },
      { key: "Right-click", effect: "Rename, duplicate, select downstream, clear connections, inspect, delete" },
      { key: "Delete / Backspace", effect: "Delete the selected nodes and their connections" },
      { key: "Ctrl+C / Ctrl+V", effect: "Copy the selected nodes; paste them 40 right and 40 down" },
    ],
  },
  {
    title: "Connections",
    rows: [
      { key: "Drag from a filled dot", effect: "Draw a connection from that output" },
      { key: "Release on a port", effect: "Connect to it (the same connection is never added twice)" },
      { key: "Click a connection", effect: "Delete it" },
      { key: "AUTO-LINK ON", effect: "New nodes connect to the node placed before them" },
    ],
  },
  {
    title: "Data & Files",
    rows: [
      { key: "${upstream.field}", effect: "A field of the previous node's result, in an action's fields" },
      { key: "Output", effect: "The inspector shows each node's last result" },
      { key: "Drop a CSV on a node", effect: "Makes it an import of that file (one file, under 5 MB)" },
      { key: "Attached Files", effect: "The inspector lists the files of an import node" },
    ],
  },
  {
    title: "Execution",
    rows: [
      { key: "PLAY", effect: "Run the nodes in order of their connections, one at a time" },
      { key: "PAUSE / RESUME", effect: "Hold before the next node, then go on" },
      { key: "STOP", effect: "End the run before the next node" },
      { key: "Speed", effect: "The pause before each node, 0.3 to 4 seconds" },
      { key: "Failed node", effect: "Everything behind it is skipped; other paths go on" },
      { key: "Condition", effect: "Only the chosen Yes or No path runs; the other is skipped" },
      { key: "Replay after a failure", effect: "Actions that went through are not performed again" },
      { key: "TRACE", effect: "Select a failed node and everything upstream of it" },
      { key: "Reset Status", effect: "Every node back to idle with an empty log" },
    ],
  },
];

export interface Explainer {
  description: string;
  /** Three example nodes, the middle one of the type explained. */
  example: [string, string, string];
  /** What happens at each of the three stages of the example. */
  stages: [string, string, string];
}

const ex = (description: string, example: [string, string, string], stages: [string, string, string]): Explainer => ({ description, example, stages });

export const EXPLAINERS: Readonly<Record<NodeType, Explainer>> = {
  navigate: ex("Opens a screen of the program, with a record selected when one is set, before the next node runs.", ["Start", "Open Customers", "Create Order"], ["The chain starts", "The Customers screen opens", "The next node works on that screen"]),
  action: ex("Performs one business operation, such as creating a customer or sending a purchase order, and passes its result on.", ["Open Customers", "Create Customer", "Create Sales Order"], ["The screen is shown", "A customer is created once", "The order is for the new customer"]),
  import: ex("Imports the CSV file dropped on it as customers, vendors or parts.", ["Open Parts", "Import Parts CSV", "Export Parts"], ["The parts screen opens", "The file's rows are imported", "The result is saved as CSV"]),
  export: ex("Saves a CSV export of a list and passes the file's path on.", ["Open Invoices", "Export Invoices", "Archive"], ["The invoices screen opens", "A CSV file is saved", "A backup is written"]),
  field: ex("Opens a screen and puts the cursor in one of its fields.", ["Open Orders", "Focus Customer", "Wait"], ["The orders screen opens", "The customer field is focused", "The operator types, then presses Space"]),
  split2: ex("Sends its input down two paths, A and B, which both run.", ["Order Created", "Split", "Invoice + Notify"], ["An order is created", "Its data goes to A and B", "Both paths run"]),
  split3: ex("Sends its input down three paths, A, B and C, which all run.", ["Receipt", "Split 3", "Stock, Bill, Notify"], ["Goods arrive", "The data goes to A, B and C", "All three paths run"]),
  condition: ex("Compares a field of its input with a value and continues on its Yes or its No port; the other side is skipped.", ["Open PO", "Total > 5000?", "Approval"], ["The order's data arrives", "total is compared with 5000", "Only the chosen path runs"]),
  merge: ex("Joins two paths: it runs when a path reaches it and passes the merged data on.", ["Yes path", "Merge", "Archive"], ["One branch ran", "Its data is merged", "The chain goes on as one"]),
  stop: ex("Ends its path: nodes after it are skipped.", ["Send PO", "Stop", "(nothing)"], ["The order is sent", "The path ends here", "Nothing after it runs"]),
  archive: ex("Writes a backup of the whole database, labelled for the record.", ["Send PO", "Archive", "Done"], ["The order is sent", "A backup file is written", "Its path is in the output"]),
  delay: ex("Waits for the time it is set to before the next node runs; STOP ends the wait.", ["Send PO", "Wait 3 Days", "Reminder"], ["The order is sent", "The chain waits", "The follow-up runs"]),
  notify: ex("Holds a message with its recipients and method; it does not send anything yet, so a run stops with a failure here.", ["Condition", "Notify Buyer", "Update Stock"], ["The condition answers No", "The message is prepared", "Sending is not built yet"]),
  approval: ex("Asks the operator a yes or no question; approved continues, a rejection stops the branch.", ["Total > 5000?", "Manager Approval", "Send PO"], ["A large order arrives", "The operator is asked", "Only an approval sends it"]),
  loop: ex("Names the records to go through on its Each port and continues on Done; repeating is not built yet, so a run fails at this node.", ["Overdue Invoices", "Loop", "Email Reminder"], ["The records are named", "Each one would go to Each", "Repeating is not built yet"]),
  scan: ex("Holds which kind of code is scanned and what it is looked up by; scanning is not built yet, so a run fails at this node.", ["Open Receiving", "Scan Part", "Condition"], ["The receiving screen opens", "A barcode would be read", "Scanning is not built yet"]),
  wait: ex("Holds the chain until the operator presses its key, Space unless set otherwise.", ["Open Order", "Wait for Space", "Ship Order"], ["The order is shown", "The operator checks it", "Space continues the chain"]),
};
