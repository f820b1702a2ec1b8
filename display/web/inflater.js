// fflate's inflater for the browsers without DecompressionStream for raw
// deflate (Safari before 16.4, Firefox before 113), and for compressed data
// that is damaged. The page keeps it as text and runs it only when it is
// needed (host.js), so that its tables cost nothing at the start.
import {Inflate, inflateSync} from 'fflate';

window.placardInflater = {Inflate, inflateSync};
