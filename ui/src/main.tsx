import '@fontsource/outfit/400.css';
import '@fontsource/outfit/500.css';
import '@fontsource/outfit/600.css';
import '@fontsource/outfit/700.css';
import './styles/theme.css';
import './styles/global.css';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { initBridge } from './bridge';
import { installDragRegions } from './widgets/dragRegions';

initBridge();
installDragRegions();

const container = document.getElementById('root');
if (container) createRoot(container).render(<App />);
