// The few system calls the game module makes, for a browser (or node)
// without WASI of its own: the clocks, and writes to standard output and
// error, which go to the console. The module opens no files.
const SUCCESS = 0;
const BAD_FILE = 8;
const NOT_SEEKABLE = 70;

export function wasiImports(memory) {
  const view = () => new DataView(memory().buffer);
  const decoder = new TextDecoder();
  return {
    clock_time_get(clock, _precision, out) {
      // Clock 0 is the wall clock; the others count from the page's start.
      const ms = clock === 0 ? Date.now() : performance.now();
      view().setBigUint64(out, BigInt(Math.round(ms * 1e6)), true);
      return SUCCESS;
    },
    fd_write(fd, iovs, count, written) {
      const data = view();
      let text = '';
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const at = data.getUint32(iovs + 8 * i, true);
        const length = data.getUint32(iovs + 8 * i + 4, true);
        text += decoder.decode(new Uint8Array(memory().buffer, at, length));
        total += length;
      }
      if (fd === 1 || fd === 2) console.log(text.trimEnd());
      data.setUint32(written, total, true);
      return fd === 1 || fd === 2 ? SUCCESS : BAD_FILE;
    },
    fd_fdstat_get(fd, out) {
      if (fd > 2) return BAD_FILE;
      const data = view();
      data.setUint8(out, 2); // a character device: written a line at a time
      data.setUint16(out + 2, 0, true);
      data.setBigUint64(out + 8, 0n, true);
      data.setBigUint64(out + 16, 0n, true);
      return SUCCESS;
    },
    fd_seek: () => NOT_SEEKABLE,
    fd_close: () => SUCCESS,
  };
}
