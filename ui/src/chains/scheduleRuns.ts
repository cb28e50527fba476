// A count that moves whenever a scheduled run is claimed or reported, so that a list of the schedules on
// screen reads them again and shows the run's state as it now is.
import { create } from "zustand";

export const useScheduleRunChanges = create<{ count: number }>()(() => ({ count: 0 }));

export const scheduleRunsChanged = () => useScheduleRunChanges.setState((s) => ({ count: s.count + 1 }));
