// A plotly.js build with the treemap trace only, so the page stays small.
import Plotly from 'plotly.js/lib/core';
import treemap from 'plotly.js/lib/treemap';
import createPlotlyComponent from 'react-plotly.js/factory';

Plotly.register([treemap]);

const TreemapPlot = createPlotlyComponent(Plotly);
export default TreemapPlot;
